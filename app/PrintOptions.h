#pragma once
// The print options kept in CMainFrame and saved in [PrintOpts]: the two title lines, the page
// margins in inches and the optional comment block. The annotations dialog edits it in place.
#include <cstdint>

inline constexpr int kPrintCommentLines = 10;

struct PrintOptions {
    char Annotation1[80] = {};
    char Annotation2[80] = {};
    float MarginLeft = 0.0f;
    float MarginRight = 0.0f;
    float MarginTop = 0.0f;
    float MarginBottom = 0.0f;
    uint8_t EnableCommentBlock = 0;
    char Comment[kPrintCommentLines][256] = {};  // Comment1 to Comment10

    // The first-start values: one-inch margins, no comment block.
    static PrintOptions Defaults() {
        PrintOptions p{};
        p.MarginLeft = p.MarginRight = p.MarginTop = p.MarginBottom = 1.0f;  // inches
        p.EnableCommentBlock = 0;
        return p;
    }
};
