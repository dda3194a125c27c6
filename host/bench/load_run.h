// A case of a new panel each iteration: module load, start and (unless told
// otherwise) first update; between iterations the one before is stopped and
// unloaded and the simulated machine cleared, untimed. The host's load/GAUGE
// cases are this; a module's bench builds its own starts on it.
#pragma once

#include <optional>
#include <string>

#include "host/bench/bench_program.h"
#include "host/panel.h"

namespace host::bench {

// The faults the panel took since last asked, joined with "; ".
std::string joined_faults(Panel& panel);

class LoadRun final : public CaseRun {
public:
    explicit LoadRun(std::string module, bool first_update = true);
    void iteration() override;
    bool has_after_iteration() const override { return true; }
    void after_iteration() override;
    std::string problems() override;

private:
    std::string module_;
    bool first_update_;
    std::optional<Panel> panel_;
    std::string problems_;
};

}  // namespace host::bench
