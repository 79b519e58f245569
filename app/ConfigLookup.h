#pragma once
// The lookup of LookupConfigValue over one row table, indexed once: the first section row of
// each name and, within that section, the first row of each key, both compared as the lookup
// compares them (without case, on at most 40 characters). Each value then costs a probe of a
// flat hash table instead of a pass over the table, with the same result as
// LookupConfigValue; neither the index nor a lookup copies a name. Names fold to lower case as
// the C library's tolower folds them in the locale of the index's making. Pure code; it refers
// to the rows and their text, which must outlive it unchanged.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ConfigFile.h"

class ConfigLookup {
public:
    // A section the rows do not hold.
    static constexpr std::size_t kNoSection = SIZE_MAX;

    explicit ConfigLookup(const std::vector<ConfigRow>& rows);
    // Refers to `rows`, which must outlive it unchanged.
    explicit ConfigLookup(const std::vector<ConfigRowView>& rows);
    ConfigLookup(const ConfigLookup&) = delete;
    ConfigLookup& operator=(const ConfigLookup&) = delete;

    // The first section of the name, for the lookups of its keys; kNoSection when none.
    std::size_t FindSection(std::string_view section) const;
    // As LookupConfigValue(section, key, defaultText, rows, outSize).
    std::string Value(std::string_view section, std::string_view key, std::string_view defaultText,
                      std::size_t outSize = 256) const {
        return Value(FindSection(section), key, defaultText, outSize);
    }
    // The same in a section that FindSection gave.
    std::string Value(std::size_t section, std::string_view key, std::string_view defaultText,
                      std::size_t outSize = 256) const {
        return std::string(ValueView(section, key, defaultText, outSize));
    }
    // The same without a copy: a part of the row's value or of `defaultText`.
    std::string_view ValueView(std::size_t section, std::string_view key, std::string_view defaultText,
                               std::size_t outSize = 256) const;

    // Where a reader's last lookup left off: the row after the one it found.
    struct Cursor {
        std::size_t next = 0;
    };
    // The same, trying first the row after the cursor's: a reader that asks for the keys in the
    // order the file has them (a file the program wrote) finds each without a probe. That row
    // is taken only when its name is the key's, character for character, and the index holds
    // it as the first of its name in the section; the result is always ValueView's.
    std::string_view ValueView(Cursor& cursor, std::size_t section, std::string_view key, std::string_view defaultText,
                               std::size_t outSize = 256) const;

    // A section or key name as the lookup compares it: its compared characters in lower case,
    // in five words (the characters past them zero), and their count. The words are members of
    // their own, not an array: they are read without pointer arithmetic, which a sanitizing
    // build checks at every step.
    struct FoldedName {
        uint64_t word0, word1, word2, word3, word4;
        std::size_t size;

        bool operator==(const FoldedName& other) const;
        uint64_t Hash(std::size_t seed) const;
    };

    // Folds names as the C library's tolower does in the locale at the fold's making: a word at
    // a time when that folds ASCII capitals only (the C locale, UTF-8 locales), else a
    // character at a time through its table.
    class NameFold {
    public:
        NameFold();
        FoldedName operator()(std::string_view name) const;

    private:
        unsigned char m_Lower[256];
        bool m_bAsciiOnly;
    };

private:
    // One name in a table: its folded hash, the section it belongs to (the row of that
    // section's line; 0 for section names) and its row plus one (0: an empty slot).
    struct Slot {
        uint64_t hash = 0;
        uint32_t section = 0;
        uint32_t rowPlusOne = 0;
    };

    // A power of two of slots, all empty at its making. Its room is taken from the tables this
    // thread's lookups left, and left for the next when the table goes: a reader makes a lookup
    // each read, and fresh memory of a table's size costs more than indexing the rows. Not a
    // vector: filling one slot by slot is the vector's own loop, which a fuzzing build instruments.
    class SlotTable {
    public:
        explicit SlotTable(std::size_t size);
        ~SlotTable();
        SlotTable(const SlotTable&) = delete;
        SlotTable& operator=(const SlotTable&) = delete;

        std::unique_ptr<Slot[]> slots;
        std::size_t capacity;  // slots held, of which the first mask + 1 are the table
        std::size_t mask;

    private:
        struct Room {
            std::unique_ptr<Slot[]> slots;
            std::size_t capacity = 0;
        };
        // A lookup holds two tables, and a reader's first-start lookup lives beside the lookups
        // of its reads. A table that outlives its thread's rooms (a lookup of static duration,
        // at exit) keeps its own room.
        struct SpareRooms {
            ~SpareRooms() { t_bSpareRoomsGone = true; }
            Room rooms[4];
        };
        static thread_local SpareRooms t_SpareRooms;
        static thread_local bool t_bSpareRoomsGone;
    };

    // The row whose name (`Name(row)`) matches, probed from the hash; 0 when none, else row + 1.
    template <class Name>
    std::size_t Probe(const SlotTable& table, std::size_t section, const FoldedName& name, Name rowName) const;
    // Adds the row unless a row of the same name is there already (the first one wins).
    template <class Name>
    bool Insert(SlotTable& table, std::size_t section, std::size_t row, Name rowName);

    void Index();
    // Whether the row is the first of the key's name in the section, as the index found it.
    bool IsFirstOfKey(std::size_t row, std::size_t section, std::string_view key) const;

    std::vector<ConfigRowView> m_ViewsOfRows;  // of a table of ConfigRow
    const std::vector<ConfigRowView>& m_Rows;
    NameFold m_Fold;
    std::size_t m_SectionRowCount;
    SlotTable m_Sections;  // first section line of each name
    SlotTable m_Keys;      // first key line of each name within a first section
    // For each row in m_Keys, the section it is in; kNotIndexed for every other row.
    static constexpr uint32_t kNotIndexed = UINT32_MAX;
    std::unique_ptr<uint32_t[]> m_IndexedSection;
};
