/*
 * Loads and saves a set of tones as one section of an ini file. VisitMultitoneKeys walks the keys
 * for both directions and calls Flag or Real on the object it is given, so the reader and the
 * writer must offer the same two methods. Loading ends by reporting the keys that were reset and
 * deriving the linear levels, which the caller would otherwise find out of step with the decibel
 * values.
 */
#include "audio/TonesFile.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "audio/MultitoneKeys.h"
#include "platform/core/ConfigNumbers.h"
#include "platform/core/IniDocument.h"
#include "platform/core/IniFile.h"

namespace {

constexpr const char* kSection = "Tones";
constexpr std::size_t kValueChars = 79;  // values are read into 80-character buffers

// Reads each key; a real that is not finite, or beyond its field, takes the default, and its
// key is noted for the warning.
class TonesReadIo {
public:
    explicit TonesReadIo(const platform::IniDocument& file) : m_File(file) {}
    template <class T>
    void Flag(const std::string& key, T& field, const char* defaultText) {
        // Any nonzero number becomes 1, so a 5 in the file loads as 1.
        field = static_cast<T>(ConfigToInt(Value(key, defaultText)) != 0 ? 1 : 0);
    }
    template <class T>
    void Real(const std::string& key, T& field, const char* defaultText) {
        double value = ConfigToReal(Value(key, defaultText));
        // The limit is that of the field's own type: for a float, 1e39 is finite as a double but
        // too large to convert, so the default is stored instead.
        if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<T>::max())) {
            value = ConfigToReal(defaultText);
            reset.push_back(key);
        }
        field = static_cast<T>(value);
    }

    std::vector<std::string> reset;

private:
    std::string Value(const std::string& key, const char* defaultText) const {
        return m_File.ReadString(kSection, key, defaultText).substr(0, kValueChars);
    }
    const platform::IniDocument& m_File;
};

class TonesWriteIo {
public:
    template <class T>
    void Flag(const std::string& key, T& field, const char*) {
        m_Entries.push_back({kSection, key, FormatConfigInt(field)});
    }
    template <class T>
    void Real(const std::string& key, T& field, const char*) {
        m_Entries.push_back({kSection, key, FormatConfigReal(static_cast<double>(field))});
    }
    const std::vector<platform::IniEntry>& Entries() const { return m_Entries; }

private:
    std::vector<platform::IniEntry> m_Entries;
};

}  // namespace

bool LoadTonesFile(const std::string& path, MultitoneSettings* tones) {
    if (path.empty() || tones == nullptr) return false;
    platform::IniDocument file;
    platform::IniDocument::Load(path, file);  // a missing file, or one that is none, gives the defaults
    TonesReadIo io(file);
    VisitMultitoneKeys(*tones, io);
    ReportOutOfRangeSettings(path, io.reset);
    for (MultitoneEntry& tone : tones->Tones) tone.LinearLevel = MultitoneAmplitude(tone.PwrDB);
    return true;
}

bool SaveTonesFile(const std::string& path, const MultitoneSettings& tones) {
    // The visitor works on fields that can be modified, so it gets a copy of the const settings.
    MultitoneSettings copy = tones;
    TonesWriteIo io;
    VisitMultitoneKeys(copy, io);
    platform::IniFile file(path);
    return file.WriteEntries(io.Entries());
}
