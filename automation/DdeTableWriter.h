#pragma once
// The lines of a request item's table (frequency or time, A and, in stereo, B) written into its
// text a chunk at a time, each line as AppendDdeTableLine writes it: a table of 65536 bins is a
// megabyte of text, appended in large pieces instead of a number at a time. The chunk goes into
// the text when it fills and when the writer goes. Pure; one writer a text, any thread.
#include <cstddef>
#include <optional>
#include <string>

#include "automation/DdeItemText.h"

class DdeTableWriter {
public:
    explicit DdeTableWriter(std::string& text) : m_Text(text) {}
    ~DdeTableWriter() { Flush(); }
    DdeTableWriter(const DdeTableWriter&) = delete;
    DdeTableWriter& operator=(const DdeTableWriter&) = delete;

    void Line(double x, double a, std::optional<double> b = std::nullopt) {
        if (m_Used + kDdeTableLineChars > sizeof m_Chunk) Flush();
        m_Used = std::size_t(WriteDdeTableLine(m_Chunk + m_Used, x, a, b) - m_Chunk);
    }
    void Flush() {
        m_Text.append(m_Chunk, m_Used);
        m_Used = 0;
    }

private:
    std::string& m_Text;
    char m_Chunk[1 << 15];
    std::size_t m_Used = 0;
};
