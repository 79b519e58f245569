#pragma once
// One logging channel's text file while logging runs. Every line is flushed as soon as it is
// written, so a program that is killed keeps each row it wrote. A name that is not a regular
// file (a FIFO, a device, a folder) is refused without blocking. After a failed open or write
// the file is closed and Failure() says why in the system's words. Pure; the GUI thread.
#include <cstdio>
#include <string>

#include "automation/DataLogSchedule.h"

class DataLogFile {
public:
    DataLogFile() = default;
    DataLogFile(const DataLogFile&) = delete;
    DataLogFile& operator=(const DataLogFile&) = delete;
    ~DataLogFile() { Close(); }

    // Opens `path`, emptied when `overwrite` is set, else for appending. False on failure.
    bool Open(const std::string& path, bool overwrite);
    // Writes `text` as it stands and flushes it. False, with the file closed, on failure;
    // false without a file.
    bool Write(const std::string& text);
    void Close();
    bool IsOpen() const { return m_File != nullptr; }
    const std::string& Path() const { return m_Path; }
    // Whether `path` is a regular file that can be opened for reading (looked at without blocking).
    static bool CanRead(const std::string& path);
    // Why the last Open or Write failed: "<path>: <reason>".
    const std::string& Failure() const { return m_Failure; }

private:
    void Fail(int error);

    std::FILE* m_File = nullptr;
    std::string m_Path;
    std::string m_Failure;
};

// The run-time state of one logging channel: its file, whether its header is still to be
// written, and its interval schedule. Not saved.
struct DataLogChannelRun {
    DataLogFile File;
    bool HeaderPending = false;
    DataLogSchedule Schedule;
};
