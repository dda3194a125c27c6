// Modal windows on the simulated machine: it answers them from its queue and
// records what they showed; this passes the script's answers in and the
// records out.
#include "host/modal_windows.h"
#include "platform/sim/machine/machine.h"

namespace host {
namespace {

class SimulatedModalWindows final : public ModalWindows {
public:
    void queue(const ModalAnswer& answer) override {
        winsim::ModalAnswer queued;
        queued.kind = answer.kind == ModalKind::message_box ? winsim::ModalKind::message_box : winsim::ModalKind::open_file;
        queued.button = answer.button;
        queued.path = answer.path;
        machine().queue_answer(queued);
    }

    std::size_t queued() const override { return machine().queued_answers(); }

    std::vector<ModalRecord> shown() const override {
        std::vector<ModalRecord> records;
        for (const winsim::ModalShown& shown : machine().shown()) {
            ModalRecord record;
            record.kind = shown.kind == winsim::ModalKind::message_box ? ModalKind::message_box : ModalKind::open_file;
            record.text = shown.text;
            record.caption = shown.caption;
            record.style = shown.style;
            record.filter = shown.filter;
            record.title = shown.title;
            record.initial_folder = shown.initial_folder;
            record.flags = shown.flags;
            record.answer = shown.answer;
            records.push_back(std::move(record));
        }
        return records;
    }

    std::vector<std::string> take_errors() override { return machine().take_modal_errors(); }

    // The queue and the records belong to the simulated machine, which starts
    // anew with each script.
    void reset() override { machine().reset(); }

    void attach(void*) override {}

private:
    static winsim::Machine& machine() { return winsim::Machine::instance(); }
};

}  // namespace

std::unique_ptr<ModalWindows> make_simulated_modal_windows() { return std::make_unique<SimulatedModalWindows>(); }

#if !defined(_WIN32)
std::unique_ptr<ModalWindows> make_modal_windows() { return make_simulated_modal_windows(); }
#endif

}  // namespace host
