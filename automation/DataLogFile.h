#pragma once
// One logging channel's text file while logging runs. Every line goes to the file as soon as it
// is written, so a program that is killed keeps each row it wrote, and a row is in the file whole
// or not at all: a write that fails (a full disk, a size limit) cuts the file back to where the
// row began. A name that is not a regular file (a FIFO, a device, a folder) is refused without
// blocking. After a failed open or write the file is closed and Failure() says why in the
// system's words. Pure; the GUI thread.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "automation/DataLogSchedule.h"

class DataLogFile {
public:
    DataLogFile() = default;
    DataLogFile(const DataLogFile&) = delete;
    DataLogFile& operator=(const DataLogFile&) = delete;
    ~DataLogFile() { Close(); }

    // Opens `path`, emptied when `overwrite` is set, else for appending. False on failure.
    bool Open(const std::string& path, bool overwrite);
    // Writes `text` as it stands, whole. False, with the file closed and cut back to its length
    // before, on failure; false without a file.
    bool Write(std::string_view text);
    void Close();
    bool IsOpen() const { return m_Fd >= 0; }
    const std::string& Path() const { return m_Path; }
    // Whether `path` is a regular file that can be opened for reading (looked at without blocking).
    static bool CanRead(const std::string& path);
    // Why the last Open or Write failed: "<path>: <reason>".
    const std::string& Failure() const { return m_Failure; }

private:
    void Fail(int error);

    int m_Fd = -1;
    std::string m_Path;
    std::string m_Failure;
};

// A text built in place: Bytes only grows, and Used of it is the text, so that a buffer reused
// from row to row is neither cleared nor filled again before it is written.
struct DataLogPieceText {
    std::string Bytes;
    std::size_t Used = 0;
};

// A long per-bin list of the row being built, left out of Row at At (its TAB before it already
// in) and built with the row's other long lists in one share-out among the logging's threads.
// Kind says which values it lists (the logging's own numbering).
struct DataLogDeferredList {
    std::size_t At = 0;
    unsigned First = 0;
    unsigned Last = 0;
    int Kind = 0;
};

// One copy of the joining of a row: Bytes from From to the joined row at At.
struct DataLogJoinCopy {
    const char* From = nullptr;
    std::size_t Bytes = 0;
    std::size_t At = 0;
};

// The run-time state of one logging channel: its file, whether its header is still to be
// written, its interval schedule and the row being built (its memory kept from row to row, with
// a second text it is joined into and the copies that join it), with the phase angles of bins first..last that the row's
// items share while it is built, the row's long lists still to be built and the texts of the
// pieces they are cut into, each built by one thread and then joined into the row in order.
// PieceBins, when not 0, sets the bins of a piece in place of the size chosen from the list's
// length and the threads. Not saved.
struct DataLogChannelRun {
    DataLogFile File;
    bool HeaderPending = false;
    DataLogSchedule Schedule;
    std::string Row;
    DataLogPieceText Joined;
    std::vector<DataLogJoinCopy> JoinCopies;
    bool BuildingRow = false;
    bool AnglesKept = false;
    unsigned AnglesFirst = 0;
    unsigned AnglesLast = 0;
    std::vector<float> Angles;
    std::vector<DataLogDeferredList> Deferred;
    std::vector<DataLogPieceText> Pieces;
    unsigned PieceBins = 0;
};
