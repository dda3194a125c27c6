// The texts that the navigator's string callbacks write into the buffers the
// host placed in their elements.
#include "navigator/wayfix.h"
#include "platform/windows_api.h"

void element_text_write(v610::StringElement& element, const char* text) {
    char* buffer = element.text.host_string_buffer;
    if (buffer == nullptr) return;
    std::uint32_t length = 0;
    while (length < element.text.max_characters && text[length] != '\0') {
        buffer[length] = text[length];
        ++length;
    }
    buffer[length] = '\0';
}

// wsprintfA writes at most 1024 bytes, so its text is formed here first and
// only what the element can hold goes into the host's buffer.
void element_text_print(v610::StringElement& element, const char* format, int number) {
    char text[1024];
    wsprintfA(text, format, number);
    element_text_write(element, text);
}
