#include "host/bench/load_run.h"

#include <utility>

#include "platform/sim/machine/machine.h"

namespace host::bench {

std::string joined_faults(Panel& panel) {
    std::string text;
    for (const std::string& fault : panel.take_faults()) text += (text.empty() ? "" : "; ") + fault;
    return text;
}

LoadRun::LoadRun(std::string module, bool first_update) : module_(std::move(module)), first_update_(first_update) {}

void LoadRun::iteration() {
    panel_.emplace(module_);
    panel_->start();
    if (first_update_) panel_->update();
}

void LoadRun::after_iteration() {
    if (!panel_) return;
    if (const std::string faults = joined_faults(*panel_); !faults.empty() && problems_.empty()) problems_ = faults;
    panel_.reset();
    winsim::Machine::instance().reset();
}

std::string LoadRun::problems() {
    after_iteration();
    return problems_;
}

}  // namespace host::bench
