#include "host/modal_windows.h"

namespace host {

const char* modal_kind_name(ModalKind kind) {
    return kind == ModalKind::message_box ? "message box" : "open-file dialog";
}

}  // namespace host
