/*
 * Turns the text a client sends into a row of the command language and the argument that goes with
 * it. ReceiveDdeText first bounds the raw bytes, MatchDdeCommand then walks the constant table
 * from the top and gives the first row that fits, and DdeCommandArgument cuts the argument out by
 * that row's layout. The order of the entries therefore decides which command wins, and an entry's
 * row number must equal its place in the table, counted from 1. Nothing here changes state, so a
 * search can be taken up again after a row.
 */
#include "automation/DdeCommandTable.h"

#include <algorithm>

namespace {

// The text must equal the whole command, closing bracket included, in any ASCII case: "[run]" is
// row 1, but "[Run] " with a blank at the end is not. The length 0 is not used by this way of
// comparing.
constexpr DdeCommand Whole(int row, const char* text) { return {row, text, DdeCompare::Whole, 0, false, false, false}; }
// Compared only over as many characters as the text has, so a text that breaks off early still
// fits: "[Pause" finds row 11. A text longer than the command does not fit.
constexpr DdeCommand Received(int row, const char* text) {
    return {row, text, DdeCompare::Received, 0, false, false, false};
}
// Only the first n characters are compared, and the argument starts right after them: "[Average
// Size 10]" with n = 14 gives "10". Where n leaves out the blank at the end of the text, as in row
// 70 with 19 of 20 characters, the argument starts with that blank. n is stored in 8 bits, so it
// must stay below 256; the longest here is 34.
constexpr DdeCommand Prefix(int row, const char* text, int n) {
    return {row, text, DdeCompare::Prefix, uint8_t(n), false, false, false};
}
// A prefix entry whose argument begins one character after the compared ones.
constexpr DdeCommand Separated(int row, const char* text, int n) {
    // The skipped character is not compared, so it may be anything. Row 98 compares 10 characters:
    // "[File Open a.wav]" gives "a.wav", and the bare "[File Open]" also fits and gives an empty
    // argument, its bracket being the skipped character.
    return {row, text, DdeCompare::Prefix, uint8_t(n), true, false, false};
}
// A prefix entry whose argument is cut to 260 characters.
constexpr DdeCommand Copy260(int row, const char* text, int n) {
    // The cut comes before the last character is taken off, so at most 259 characters reach the
    // action.
    return {row, text, DdeCompare::Prefix, uint8_t(n), false, true, false};
}
// A prefix entry whose refusal lets the later entries try the text.
constexpr DdeCommand GoesOn(int row, const char* text, int n) {
    // Matching does not look at this mark. It is for the caller, which can search again from the
    // next row when the action answers RefusedGoOn.
    return {row, text, DdeCompare::Prefix, uint8_t(n), false, false, true};
}

// Where one command's text begins with another's, the longer is tried first.
constexpr std::array<DdeCommand, kDdeCommandCount> kCommands = {{
    // run control, peak hold, averaging, channel processing, FFT, mode, sampling, window
    Whole(1, "[Run]"),
    Whole(2, "[Run Generator]"),
    Prefix(3, "[Run ", 5),
    Whole(4, "[Single Step]"),
    Whole(5, "[Stop]"),
    Whole(6, "[Rewind]"),
    Whole(7, "[Fast Forward]"),
    Whole(8, "[Record]"),
    Whole(9, "[Play]"),
    Copy260(10, "[Play Segment ", 14),
    Received(11, "[Pause Recorder]"),
    Received(12, "[Resume Recorder]"),
    Prefix(13, "[Go To Sample ", 14),
    Prefix(14, "[Go To ", 7),
    Whole(15, "[Reset Average]"),
    Whole(16, "[Trigger]"),
    Whole(17, "[Reset Overload]"),
    Whole(18, "[Peak Hold On]"),
    Whole(19, "[Peak Hold Off]"),
    Whole(20, "[Enable Peak Hold]"),
    Whole(21, "[Disable Peak Hold]"),
    Prefix(22, "[Set Peak Hold ", 15),
    Prefix(23, "[Average Size ", 14),
    Prefix(24, "[Set Average Size ", 18),
    Prefix(25, "[Set Average Type ", 18),
    Prefix(26, "[Set Average Mode ", 18),
    Separated(27, "[Set Channel", 12),
    Prefix(28, "[FFT Overlap ", 13),
    Prefix(29, "[Set FFT Overlap ", 17),
    Prefix(30, "[FFT Size ", 10),
    Prefix(31, "[Set FFT Size ", 14),
    Whole(32, "[Mode Real Time]"),
    Whole(33, "[Mode Recorder]"),
    Whole(34, "[Mode Post Processing]"),
    GoesOn(35, "[Set Sampling Rate ", 19),
    GoesOn(36, "[Set Sampling Precision ", 24),
    Prefix(37, "[Set Decimation Ratio ", 22),
    Whole(38, "[Window Bartlett]"),
    Whole(39, "[Window Blackman]"),
    Whole(40, "[Window Exponential]"),
    Whole(41, "[Window Force]"),
    Whole(42, "[Window Flat Top]"),
    Whole(43, "[Window Gaussian]"),
    Whole(44, "[Window Hamming]"),
    Whole(45, "[Window Hanning]"),
    Whole(46, "[Window Kaiser]"),
    Whole(47, "[Window Parzen]"),
    Whole(48, "[Window Triangular]"),
    Whole(49, "[Window Uniform]"),
    // wave editing, filter, peak-search band, generator, phase scope, delay finder, Leq
    Copy260(50, "[Copy Time Segment ", 19),
    Copy260(51, "[Cut Time Segment ", 18),
    Copy260(52, "[Mute Time Segment ", 19),
    Prefix(53, "[Paste Time Segment ", 20),
    Copy260(54, "[Apply Filter ", 14),
    Prefix(55, "[Set Filter Channel ", 20),
    // The blank is not compared, so that the bare "[Set Peak Search Bandwidth]" reaches the
    // command and resets the band; the argument then begins with the blank.
    Prefix(56, "[Set Peak Search Bandwidth ", 26),
    Received(57, "[Open Generator]"),
    Received(58, "[Close Generator]"),
    Whole(59, "[Start Generator]"),
    Whole(60, "[Stop Generator]"),
    Received(61, "[Open PhaseScope]"),
    Received(62, "[Close PhaseScope]"),
    Received(63, "[Open DelayFinder]"),
    Received(64, "[Close DelayFinder]"),
    Received(65, "[Apply DelayFinder]"),
    Prefix(66, "[Set Delay ", 10),
    Received(67, "[Open Leq]"),
    Received(68, "[Close Leq]"),
    Received(69, "[Reset Leq]"),
    // overlays, composite overlays, overlay files, markers
    Prefix(70, "[Set Overlay Offset ", 19),
    Prefix(71, "[Set Left Overlay Offset ", 24),
    Prefix(72, "[Set Right Overlay Offset ", 25),
    Prefix(73, "[Set Overlay Legend ", 19),
    Prefix(74, "[Set Left Overlay Legend ", 24),
    Prefix(75, "[Set Right Overlay Legend ", 25),
    Prefix(76, "[Set Overlay From Peak Hold ", 27),
    Prefix(77, "[Set Left Overlay From Peak Hold ", 32),
    Prefix(78, "[Set Right Overlay From Peak Hold ", 33),
    Prefix(79, "[Set Overlay ", 12),
    Prefix(80, "[Set Left Overlay ", 17),
    Prefix(81, "[Set Right Overlay ", 18),
    Prefix(82, "[Show Overlay ", 13),
    Prefix(83, "[Show Left Overlay ", 18),
    Prefix(84, "[Show Right Overlay ", 19),
    Prefix(85, "[Hide Overlay ", 13),
    Prefix(86, "[Hide Left Overlay ", 18),
    Prefix(87, "[Hide Right Overlay ", 19),
    Prefix(88, "[Setup Composite Overlay ", 24),
    Prefix(89, "[Setup Left Composite Overlay ", 29),
    Prefix(90, "[Setup Right Composite Overlay ", 30),
    Prefix(91, "[Save Left Overlay File ", 23),
    Prefix(92, "[Save Right Overlay File ", 24),
    Prefix(93, "[Load Left Overlay File ", 23),
    Prefix(94, "[Load Right Overlay File ", 24),
    GoesOn(95, "[Set Marker ", 11),
    GoesOn(96, "[Show Marker ", 12),
    GoesOn(97, "[Hide Marker ", 12),
    // files, main window, data logging
    Separated(98, "[File Open", 10),
    Separated(99, "[File Save", 10),
    Whole(100, "[File Close]"),
    Prefix(101, "[File Delete ", 13),
    Whole(102, "[Exit Application]"),
    Prefix(103, "[File Decimate ", 15),
    Copy260(104, "[File Merge ", 12),
    Whole(105, "[Hide Window]"),
    Whole(106, "[Show Window]"),
    Whole(107, "[Minimize Window]"),
    Whole(108, "[Restore Window]"),
    Whole(109, "[Maximize Window]"),
    Whole(110, "[Cascade Windows]"),
    Whole(111, "[Tile Windows Vertical]"),
    Whole(112, "[Tile Windows Horizontal]"),
    Prefix(113, "[Set DataLogging File ", 22),
    Received(114, "[Enable DataLogging]"),
    Received(115, "[Disable DataLogging]"),
    Whole(116, "[Logging On]"),
    Whole(117, "[Logging Off]"),
    // amplitude and frequency scaling, octaves, weighting, PSD, microphone compensation, trigger
    Prefix(118, "[Set Amplitude Scaling Type ", 28),
    Prefix(119, "[Set Left Amplitude Scaling Type ", 33),
    Prefix(120, "[Set Right Amplitude Scaling Type ", 34),
    Prefix(121, "[Set Frequency Scaling Type ", 28),
    Prefix(122, "[Set Left Frequency Scaling Type ", 33),
    Prefix(123, "[Set Right Frequency Scaling Type ", 34),
    Prefix(124, "[Set Octave ", 12),
    Prefix(125, "[Set Left Octave ", 17),
    Prefix(126, "[Set Right Octave ", 18),
    Prefix(127, "[Set Spectrum Weighting ", 24),
    Prefix(128, "[Set Left Spectrum Weighting ", 29),
    Prefix(129, "[Set Right Spectrum Weighting ", 30),
    Prefix(130, "[Set Total Power Weighting ", 27),
    Prefix(131, "[Set Left Total Power Weighting ", 32),
    Prefix(132, "[Set Right Total Power Weighting ", 33),
    Prefix(133, "[Set PSD Type ", 14),
    Prefix(134, "[Set Left PSD Type ", 19),
    Prefix(135, "[Set Right PSD Type ", 20),
    Received(136, "[Enable PSD]"),
    Received(137, "[Enable Left PSD]"),
    Received(138, "[Enable Right PSD]"),
    Received(139, "[Disable PSD]"),
    Received(140, "[Disable Left PSD]"),
    Received(141, "[Disable Right PSD]"),
    Prefix(142, "[Set Mic Compensation File ", 27),
    Separated(143, "[Set Left Mic Compensation File", 31),
    Separated(144, "[Set Right Mic Compensation File", 32),
    Received(145, "[Enable Mic Compensation]"),
    Received(146, "[Enable Left Mic Compensation]"),
    Received(147, "[Enable Right Mic Compensation]"),
    Received(148, "[Disable Mic Compensation]"),
    Received(149, "[Disable Left Mic Compensation]"),
    Received(150, "[Disable Right Mic Compensation]"),
    Whole(151, "[MicCompensation Enable]"),
    Whole(152, "[MicCompensation Disable]"),
    Whole(153, "[Trigger On]"),
    Whole(154, "[Trigger Off]"),
    Whole(155, "[Trigger ReArm On]"),
    Whole(156, "[Trigger ReArm Off]"),
    Prefix(157, "[Trigger Threshold ", 19),
    // graph style, autoscale, clearing, segment computations, scales and spans, bitmap,
    // devices, calibration, configuration files
    Whole(158, "[Set Spectrum Bar Graph]"),
    Whole(159, "[Set Spectrum Stepped Bar Graph]"),
    Whole(160, "[Set Spectrum Line Graph]"),
    Whole(161, "[Autoscale Spectrum]"),
    Whole(162, "[Autoscale Time Series]"),
    Whole(163, "[Clear Spectrum]"),
    Whole(164, "[Clear Peak Hold]"),
    Separated(165, "[Compute Average Spectrum ", 25),
    Separated(166, "[Compute Reverb ", 15),
    Separated(167, "[Build Spectrogram ", 18),
    Prefix(168, "[Build Surface ", 15),
    Separated(169, "[Set Spectrum Plot Top ", 22),
    Separated(170, "[Set Spectrum Plot Range ", 24),
    Separated(171, "[Set Time Series Plot Top ", 25),
    Separated(172, "[Set Time Series Plot Range ", 27),
    Separated(173, "[Set Phase Plot Top ", 19),
    Separated(174, "[Set Phase Plot Range ", 21),
    Separated(175, "[Set Spectrogram Plot Top ", 25),
    Separated(176, "[Set Spectrogram Plot Range ", 27),
    Separated(177, "[Set Surface Plot Top ", 21),
    Separated(178, "[Set Surface Plot Range ", 23),
    Prefix(179, "[Spectrum Freq Span ", 20),
    Prefix(180, "[Phase Freq Span ", 17),
    Prefix(181, "[Spectrogram Freq Span ", 23),
    Prefix(182, "[Surface Freq Span ", 19),
    Prefix(183, "[Set Time Segment ", 18),
    Whole(184, "[Copy to Clipboard as Bitmap]"),
    Prefix(185, "[Set Input Device ", 18),
    Prefix(186, "[Set Output Device ", 19),
    Whole(187, "[Calibrate]"),
    Received(188, "[Enable Calibration]"),
    Received(189, "[Disable Calibration]"),
    Separated(190, "[Save Calibration ", 17),
    Separated(191, "[Load Calibration ", 17),
    Prefix(192, "[Calibrate to Zero dBr ", 23),
    Separated(193, "[Load Config ", 12),
    Separated(194, "[Save Config ", 12),
    // plot views, printing, print annotations and comment lines
    Received(195, "[Open Time Series]"),
    Received(196, "[Close Time Series]"),
    Whole(197, "[Restore Time Series]"),
    Whole(198, "[Maximize Time Series]"),
    Received(199, "[Open Spectrum]"),
    Received(200, "[Close Spectrum]"),
    Whole(201, "[Restore Spectrum]"),
    Whole(202, "[Maximize Spectrum]"),
    Received(203, "[Open Phase]"),
    Received(204, "[Close Phase]"),
    Whole(205, "[Restore Phase]"),
    Whole(206, "[Maximize Phase]"),
    Received(207, "[Open Spectrogram]"),
    Received(208, "[Close Spectrogram]"),
    Whole(209, "[Restore Spectrogram]"),
    Whole(210, "[Maximize Spectrogram]"),
    Received(211, "[Open Surface]"),
    Received(212, "[Close Surface]"),
    Whole(213, "[Restore Surface]"),
    Whole(214, "[Maximize Surface]"),
    Whole(215, "[Print Time Series]"),
    Whole(216, "[Print Spectrum]"),
    Whole(217, "[Print Phase]"),
    Whole(218, "[Print Spectrogram]"),
    Whole(219, "[Print 3D Surface]"),
    Separated(220, "[Set Annotation Line1 ", 21),
    Separated(221, "[Set Annotation Line2 ", 21),
    Separated(222, "[Set Comment Line10 ", 19),
    Separated(223, "[Set Comment Line1 ", 18),
    Separated(224, "[Set Comment Line2 ", 18),
    Separated(225, "[Set Comment Line3 ", 18),
    Separated(226, "[Set Comment Line4 ", 18),
    Separated(227, "[Set Comment Line5 ", 18),
    Separated(228, "[Set Comment Line6 ", 18),
    Separated(229, "[Set Comment Line7 ", 18),
    Separated(230, "[Set Comment Line8 ", 18),
    Separated(231, "[Set Comment Line9 ", 18),
    // generator, reverberation time, THD versus frequency, macros, analysis viewers
    Prefix(232, "[Save Generator Signal as Wave ", 31),
    Prefix(233, "[Set Generator Type ", 20),
    Prefix(234, "[Set Generator Tone ", 20),
    Prefix(235, "[Set Generator Wave File ", 25),
    Prefix(236, "[Set Generator Level ", 21),
    Received(237, "[Open Reverb]"),
    Received(238, "[Close Reverb]"),
    Received(239, "[Start Reverb]"),
    Separated(240, "[Save Reverb", 12),
    Received(241, "[Set Reverb View Time]"),
    Received(242, "[Set Reverb View Decay]"),
    Received(243, "[Set Reverb View Surface]"),
    Received(244, "[Open THDvsFreq]"),
    Received(245, "[Close THDvsFreq]"),
    Received(246, "[Start THDvsFreq]"),
    Separated(247, "[Save THDvsFreq", 15),
    Whole(248, "[Print THDvsFreq]"),
    Received(249, "[Open Macro]"),
    Received(250, "[Close Macro]"),
    Separated(251, "[Open Macro File", 16),
    Received(252, "[Start Macro]"),
    Received(253, "[Stop Macro]"),
    Received(254, "[Open THD_N Utility]"),
    Received(255, "[Close THD_N Utility]"),
    Received(256, "[Open THD Utility]"),
    Received(257, "[Close THD Utility]"),
    Received(258, "[Open IMD Utility]"),
    Received(259, "[Close IMD Utility]"),
    Received(260, "[Open SNR Utility]"),
    Received(261, "[Close SNR Utility]"),
    Received(262, "[Open Total Power Utility]"),
    Received(263, "[Close Total Power Utility]"),
    Received(264, "[Open Peak Freq Utility]"),
    Received(265, "[Close Peak Freq Utility]"),
    Received(266, "[Open Peak Amp Utility]"),
    Received(267, "[Close Peak Amp Utility]"),
    // pass string, menu and bars, ambient compensation
    Prefix(268, "[Pass String ", 13),
    Received(269, "[Hide Menu]"),
    Received(270, "[Show Menu]"),
    Received(271, "[Hide Toolbar]"),
    Received(272, "[Show Toolbar]"),
    Received(273, "[Hide Toolbar2]"),
    Received(274, "[Show Toolbar2]"),
    Received(275, "[Hide Statusbar]"),
    Received(276, "[Show Statusbar]"),
    Received(277, "[Hide Plot Toolbars]"),
    Received(278, "[Show Plot Toolbars]"),
    Whole(279, "[Ambient Compensate]"),
    Whole(280, "[Ambient Compensate Enable]"),
    Whole(281, "[Ambient Compensate Disable]"),
}};

// Changes only A to Z, whatever the locale, so the bytes of accented letters in UTF-8 must be
// equal to match. Unlike the C library's tolower, it is also defined for negative char values.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

// The entries stand in row order and live as long as the program, so references and pointers to
// them may be kept.
const std::array<DdeCommand, kDdeCommandCount>& DdeCommandTable() { return kCommands; }

// Row r stands at index r - 1, so row 281 is read from index 280. Row 0, which MatchDdeCommand
// returns when nothing fits, gives nullptr, as does a row past the end.
const DdeCommand* FindDdeCommand(int row) {
    return row >= 1 && row <= kDdeCommandCount ? &kCommands[std::size_t(row - 1)] : nullptr;
}

// Two texts of different length are never equal, and two empty ones are.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // The sizes must be compared first: std::equal is given no end for b and would read past it if
    // b were the shorter.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// Makes a text of its own from the received bytes, so the result does not depend on how long the
// client's data lives.
std::string ReceiveDdeText(std::string_view data) {
    // The limit comes before the search for a zero, so a zero beyond it plays no part and no byte
    // past it is read.
    data = data.substr(0, std::min(data.size(), kDdeReceivedChars));
    // The text ends at the first zero byte: "[Run]", a zero and further bytes give "[Run]".
    // Without a zero, find returns npos and substr keeps everything.
    return std::string(data.substr(0, data.find('\0')));
}

// Tests one entry alone. Several entries can fit the same text, and choosing among them is left to
// the order in which MatchDdeCommand asks.
bool DdeCommandMatches(const DdeCommand& command, std::string_view text) {
    const std::string_view own = command.text;
    switch (command.compare) {
    case DdeCompare::Whole: return EqualIgnoringAsciiCase(text, own);
    case DdeCompare::Prefix:
        // What follows the n characters is not looked at here, not even whether a closing bracket
        // is there. A wrong argument is thus found only by the action that reads it.
        return text.size() >= command.n && EqualIgnoringAsciiCase(text.substr(0, command.n), own.substr(0, command.n));
    case DdeCompare::Received:
        // Here the text sets the length, the reverse of the prefix case. "[Open THD" fits rows
        // 244, 254 and 256, and the search settles on 244 as the first. An empty text fits every
        // entry of this kind, so it ends at row 11.
        return text.size() <= own.size() && EqualIgnoringAsciiCase(text, own.substr(0, text.size()));
    }
    // Reached only by a value outside the three ways of comparing; such an entry fits nothing.
    return false;
}

// To go on after a refusal, pass the refused row as afterRow: 35 starts the search at row 36. With
// 0 the whole table is searched.
int MatchDdeCommand(std::string_view text, int afterRow) {
    for (int row = std::max(afterRow, 0) + 1; row <= kDdeCommandCount; ++row)
        if (DdeCommandMatches(kCommands[std::size_t(row - 1)], text)) return row;
    // No row has the number 0, so it can stand for no match.
    return 0;
}

// Expects a text that this entry has matched; the compared characters are skipped here without
// being tested again.
std::string DdeCommandArgument(const DdeCommand& command, std::string_view text) {
    // The other two ways of comparing cover the command's full text, so they leave no room for an
    // argument.
    if (command.compare != DdeCompare::Prefix) return "";
    // For "[Set Channel 1]" the 12 compared characters and the separator give 13, the index of the
    // "1".
    const std::size_t start = std::size_t(command.n) + (command.separator ? 1 : 0);
    // A text that ends with the compared characters or the separator has no argument. This also
    // ensures that at least one character is left for pop_back, which is undefined on an empty
    // string.
    if (start >= text.size()) return "";
    std::string argument(text.substr(start));
    // The closing bracket counts towards the 260. An argument of 300 characters loses its bracket
    // here already, and the line below then takes off the 260th character, leaving 259.
    if (command.copy260 && argument.size() > 260) argument.resize(260);
    // Takes off the closing bracket by position, without testing what the character is. For the
    // bare "[Set Peak Search Bandwidth]" only "]" is left at index 26, so the argument becomes
    // empty. Blanks before the bracket stay, for the action to deal with.
    argument.pop_back();
    return argument;
}
