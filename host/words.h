// Reading and writing a module's records word by word. An access goes
// through the memory probe, so a record at a garbage address is a HostError
// naming it, not a crash of the host. A record the host checked when it
// loaded the gauge (`Words::checked`: readable and writable for its whole
// length, in the module's image, which stays mapped while the module is
// loaded) is read and written directly inside that length, which keeps the
// probe off the update path.
#pragma once

#include <cstring>
#include <string>

#include "host/abi.h"
#include "host/memory_probe.h"

namespace host {

class Words {
public:
    Words() = default;
    explicit Words(Address base) : base_(base) {}
    // A record known to be readable and writable for `words` words.
    static Words checked(Address base, unsigned words) {
        Words record(base);
        record.checked_words_ = words;
        return record;
    }

    Address base() const { return base_; }
    bool null() const { return base_ == 0; }
    Address address_of(unsigned word) const { return base_ + 4 * word; }

    Word word(unsigned n) const { return load<Word>(n); }
    std::int32_t signed_word(unsigned n) const { return load<std::int32_t>(n); }
    float float_word(unsigned n) const { return load<float>(n); }
    double double_at(unsigned n) const { return load<double>(n); }  // words n and n + 1
    Words record_at(unsigned n) const { return Words(word(n)); }     // the record word n points to
    Words offset(unsigned words) const {
        Words part(address_of(words));
        if (words < checked_words_) part.checked_words_ = checked_words_ - words;
        return part;
    }

    void set_word(unsigned n, Word value) const { store(n, value); }
    void set_double(unsigned n, double value) const { store(n, value); }

    // A NUL-terminated text that word n points to, read at most `limit` bytes.
    std::string text_at(unsigned n, std::size_t limit = 256) const { return text_from(word(n), limit); }
    // A NUL-padded text stored inline from word n on, `bytes` long.
    std::string inline_text(unsigned n, std::size_t bytes) const { return text_from(address_of(n), bytes); }

    static std::string text_from(Address address, std::size_t limit) {
        if (address == 0) return {};
        std::string text;
        char c = 0;
        for (std::size_t n = 0; n < limit; ++n) {
            read_module_memory(&c, address + static_cast<Address>(n), 1);
            if (c == '\0') break;
            text += c;
        }
        return text;
    }

private:
    template <class T>
    bool inside_checked(unsigned n) const {
        return n < checked_words_ && checked_words_ - n >= sizeof(T) / 4;
    }
    template <class T>
    T load(unsigned n) const {
        T value;
        if (inside_checked<T>(n))
            std::memcpy(&value, pointer_to<const void>(address_of(n)), sizeof value);
        else
            read_module_memory(&value, address_of(n), sizeof value);
        return value;
    }
    template <class T>
    void store(unsigned n, T value) const {
        if (inside_checked<T>(n))
            std::memcpy(pointer_to<void>(address_of(n)), &value, sizeof value);
        else
            write_module_memory(address_of(n), &value, sizeof value);
    }

    Address base_ = 0;
    unsigned checked_words_ = 0;
};

}  // namespace host
