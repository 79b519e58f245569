#pragma once
// A frame under test: the program file, the documents folder and the shared data folder
// all point into a fresh temporary folder, so nothing outside it is read or written.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/TestFiles.h"
#include "platform/core/SystemFolders.h"
#include "support/TestTempDir.h"

class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgram("opt/product/bin/quorvex");
        SetDocuments("");
        commonData = dir.File("share");
        platform::SetCommonDataFolderProvider([this] { return commonData; });
    }
    void TearDown() override {
        platform::SetProgramFilePathProvider({});
        platform::SetDocumentsFolderProvider({});
        platform::SetCommonDataFolderProvider({});
    }

    // The program file at `relative` under the temporary folder (its folder is created).
    void SetProgram(const std::string& relative) {
        programPath = dir.File(relative);
        std::filesystem::create_directories(std::filesystem::path(programPath).parent_path());
        platform::SetProgramFilePathProvider([this] { return programPath; });
    }
    // The documents folder at `relative` (created), or no documents folder for "".
    void SetDocuments(const std::string& relative) {
        documents = relative.empty() ? "" : dir.File(relative);
        if (!documents.empty()) std::filesystem::create_directories(documents);
        platform::SetDocumentsFolderProvider([this] { return documents; });
    }
    void WriteFile(const std::string& path, const std::string& text) { WriteAll(path, text); }
    std::string Root() const { return dir.Path().string() + "/"; }

    testing_support::TestTempDir dir;
    std::string programPath;
    std::string documents;
    std::string commonData;
};
