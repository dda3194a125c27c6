// comdlg32: the open-file dialog's refusals of a record it cannot take,
// which show no dialog, and the error CommDlgExtendedError gives for each.
#include <string>

#include "platform/conformance/conformance_fixture.h"

namespace conformance {
namespace {

TEST(Comdlg32, AnOpenFileRecordOfAnUnknownSizeIsRefusedWithCdErrStructSize) {
    char file[MAX_PATH] = "";
    const DWORD sizes[] = {0, sizeof(OPENFILENAMEA) - 1, sizeof(OPENFILENAMEA) + 4, 100};
    for (DWORD size : sizes) {
        OPENFILENAMEA record{};
        record.lStructSize = size;
        record.lpstrFile = file;
        record.nMaxFile = sizeof file;
        record.lpstrTitle = "Open";
        EXPECT_FALSE(GetOpenFileNameA(&record)) << size;
        EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE)) << size;
    }
}

}  // namespace
}  // namespace conformance
