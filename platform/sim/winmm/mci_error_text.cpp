// mciGetErrorStringA: a sentence for each MCI error code.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/sim/include/winmm.h"
#include "platform/sim/machine/call.h"

namespace winsim {
namespace {

struct ErrorText {
    MCIERROR code;
    const char* text;
};

constexpr ErrorText error_texts[] = {
    {0, "The specified command was carried out."},
    {MCIERR_INVALID_DEVICE_ID, "Invalid MCI device ID. Use the ID returned when opening the MCI device."},
    {MCIERR_UNRECOGNIZED_KEYWORD, "The driver cannot recognize the specified command parameter."},
    {MCIERR_UNRECOGNIZED_COMMAND, "The driver cannot recognize the specified command."},
    {MCIERR_HARDWARE, "There is a problem with your media device. Make sure it is working correctly."},
    {MCIERR_INVALID_DEVICE_NAME, "The specified device is not open or is not recognized by MCI."},
    {MCIERR_OUT_OF_MEMORY, "Not enough memory available for this task."},
    {MCIERR_DEVICE_OPEN, "The device name is already being used as an alias by this application. Use a unique alias."},
    {MCIERR_CANNOT_LOAD_DRIVER, "There is an undetectable problem in loading the specified device driver."},
    {MCIERR_MISSING_COMMAND_STRING, "No command was specified."},
    {MCIERR_PARAM_OVERFLOW, "The output string was too large to fit in the return buffer. Increase the size of the buffer."},
    {MCIERR_MISSING_STRING_ARGUMENT, "The specified command requires a character-string parameter."},
    {MCIERR_BAD_INTEGER, "The specified integer is invalid for this command."},
    {MCIERR_PARSER_INTERNAL, "The device driver returned an invalid return type."},
    {MCIERR_DRIVER_INTERNAL, "There is a problem with the device driver."},
    {MCIERR_MISSING_PARAMETER, "The specified command requires a parameter."},
    {MCIERR_UNSUPPORTED_FUNCTION, "The MCI device you are using does not support the specified command."},
    {MCIERR_FILE_NOT_FOUND, "Cannot find the specified file. Make sure the path and filename are correct."},
    {MCIERR_DEVICE_NOT_READY, "The device driver is not ready."},
    {MCIERR_INTERNAL, "A problem occurred in initializing MCI."},
    {MCIERR_DRIVER, "There is a problem with the device driver. The driver has closed."},
    {MCIERR_CANNOT_USE_ALL, "Cannot use 'all' as the device name with the specified command."},
    {MCIERR_MULTIPLE, "Errors occurred in more than one device."},
    {MCIERR_EXTENSION_NOT_FOUND, "Cannot determine the device type from the given filename extension."},
    {MCIERR_OUTOFRANGE, "The specified parameter is out of range for the specified command."},
    {MCIERR_FLAGS_NOT_COMPATIBLE, "The specified parameters cannot be used together."},
    {MCIERR_FILE_NOT_SAVED, "Cannot save the specified file."},
    {MCIERR_DEVICE_TYPE_REQUIRED, "Cannot find the specified device. Make sure it is installed."},
    {MCIERR_DEVICE_LOCKED, "The specified device is now being closed. Wait a few seconds, and then try again."},
    {MCIERR_DUPLICATE_ALIAS, "The specified alias is already being used in this application. Use a unique alias."},
    {MCIERR_BAD_CONSTANT, "The specified parameter is invalid for this command."},
    {MCIERR_MUST_USE_SHAREABLE, "The device driver is already in use. To share it, use the 'shareable' parameter."},
    {MCIERR_MISSING_DEVICE_NAME, "The specified command requires an alias, file, driver, or device name."},
    {MCIERR_BAD_TIME_FORMAT, "The specified value for the time format is invalid."},
    {MCIERR_NO_CLOSING_QUOTE, "A closing double-quotation mark is missing from the parameter value."},
    {MCIERR_DUPLICATE_FLAGS, "A parameter or value was specified twice. Only specify it once."},
    {MCIERR_INVALID_FILE, "The specified file cannot be played on the specified MCI device."},
    {MCIERR_NULL_PARAMETER_BLOCK, "A null parameter block was passed to MCI."},
    {MCIERR_NOTIFY_ON_AUTO_OPEN, "Cannot use the 'notify' flag with auto-opened devices."},
    {MCIERR_NONAPPLICABLE_FUNCTION, "The specified command cannot be used on this device."},
    {MCIERR_EXTRA_CHARACTERS, "You must enclose a string with quotation marks."},
};

}  // namespace
}  // namespace winsim

namespace arg = winsim::arg;

extern "C" {

BOOL WINAPI mciGetErrorStringA(MCIERROR error, LPSTR text, UINT length) {
    winsim::Call call("mciGetErrorStringA", {arg::number(error), arg::number(length)}, winsim::Errors::own);
    if (call.injected()) return call.fails(FALSE, call.planned_error());
    if (text == nullptr || length == 0) return call.fails(FALSE, 0);
    const char* found = nullptr;
    for (const winsim::ErrorText& entry : winsim::error_texts)
        if (entry.code == error) found = entry.text;
    if (found == nullptr) {
        text[0] = '\0';
        return call.fails(FALSE, 0);
    }
    // A text longer than the buffer is cut to fit, as Windows cuts it.
    const std::size_t copied = std::min<std::size_t>(std::strlen(found), length - 1);
    std::memcpy(text, found, copied);
    text[copied] = '\0';
    return call.returns(TRUE, {arg::number(TRUE), arg::text(text)});
}

}  // extern "C"
