#pragma once
// One frame for a whole fuzz run, built the way the frame tests build theirs: the program
// file, the documents folder and the shared data folder all lie in the run's private folder,
// so the frame reads and writes no real file.
#include <filesystem>
#include <string>

#include "TextFuzzSupport.h"
#include "app/CMainFrame.h"
#include "platform/core/SystemFolders.h"

namespace fuzz_support {

inline CMainFrame& Frame() {
    static CMainFrame* frame = [] {
        Boxes();
        static const std::string program = Folder().File("opt/product/bin/quorvex");
        static const std::string share = Folder().File("share");
        std::filesystem::create_directories(std::filesystem::path(program).parent_path());
        platform::SetProgramFilePathProvider([] { return program; });
        platform::SetDocumentsFolderProvider([] { return std::string(); });
        platform::SetCommonDataFolderProvider([] { return share; });
        return new CMainFrame();
    }();
    return *frame;
}

// Reads the input into the frame, writes it, reads that back and writes again: the two writes
// must be the same text. `read` and `write` are the frame's member functions of one file kind;
// both files start absent, as the ini writer keeps whatever a file already holds.
template <class ReadResult, class WriteResult>
void CheckRoundTrip(const std::string& input, const std::string& extension,
                    ReadResult (CMainFrame::*read)(const std::string&),
                    WriteResult (CMainFrame::*write)(const std::string&)) {
    CMainFrame& frame = Frame();
    const std::string first = Folder().File("first." + extension);
    const std::string second = Folder().File("second." + extension);
    std::filesystem::remove(first);
    std::filesystem::remove(second);
    (frame.*read)(input);
    (frame.*write)(first);
    (frame.*read)(first);
    (frame.*write)(second);
    if (ReadAll(first) != ReadAll(second)) Fail("a file read back from its own write differs");
}

}  // namespace fuzz_support
