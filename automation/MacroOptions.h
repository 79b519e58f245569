#pragma once
// The macro processor's options, kept in CMainFrame; saved in [MacroOpts].
#include <cstdint>

inline constexpr int kMacroButtons = 6;

struct MacroOptions {
    char MacroFilename[260] = {};
    char OutputFilename[260] = {};
    char OutputViewerProgram[260] = {};
    int32_t OverwriteFlag = 0;  // 1: the output file is replaced at every run
    uint8_t ShowUserBtnToolbar = 0;
    char BtnLabel[kMacroButtons][12] = {};      // BtnLabel_1 to BtnLabel_6
    char BtnFilename[kMacroButtons][260] = {};  // BtnFilename_1 to BtnFilename_6

    // The first-start values: buttons "Test 1" to "Test N", overwrite on.
    static MacroOptions Defaults();

    bool operator==(const MacroOptions&) const = default;
};
