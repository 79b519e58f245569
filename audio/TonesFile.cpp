#include "audio/TonesFile.h"

#include <vector>

#include "audio/MultitoneKeys.h"
#include "platform/core/ConfigNumbers.h"
#include "platform/core/IniFile.h"

namespace {

constexpr const char* kSection = "Tones";
constexpr std::size_t kValueChars = 79;  // values are read into 80-character buffers

class TonesReadIo {
public:
    explicit TonesReadIo(const platform::IniFile& file) : m_File(file) {}
    template <class T>
    void Flag(const std::string& key, T& field, const char* defaultText) {
        field = static_cast<T>(ConfigToInt(Value(key, defaultText)) != 0 ? 1 : 0);
    }
    template <class T>
    void Real(const std::string& key, T& field, const char* defaultText) {
        field = static_cast<T>(ConfigToReal(Value(key, defaultText)));
    }

private:
    std::string Value(const std::string& key, const char* defaultText) const {
        return m_File.ReadString(kSection, key, defaultText).substr(0, kValueChars);
    }
    const platform::IniFile& m_File;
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
    const platform::IniFile file(path);
    TonesReadIo io(file);
    VisitMultitoneKeys(*tones, io);
    for (MultitoneEntry& tone : tones->Tones) tone.LinearLevel = MultitoneAmplitude(tone.PwrDB);
    return true;
}

bool SaveTonesFile(const std::string& path, const MultitoneSettings& tones) {
    MultitoneSettings copy = tones;
    TonesWriteIo io;
    VisitMultitoneKeys(copy, io);
    platform::IniFile file(path);
    return file.WriteEntries(io.Entries());
}
