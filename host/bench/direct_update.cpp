#include "host/bench/direct_update.h"

#include <dlfcn.h>

#include <cstring>
#include <span>

#include "host/host_error.h"
#include "host/layout.h"
#include "host/stdcall_invoke.h"
#include "host/words.h"

namespace host::bench {
namespace {

constexpr unsigned string_sources[3] = {layout::string::source_1, layout::string::source_2, layout::string::source_3};
constexpr unsigned sprite_blocks[3] = {layout::sprite::x_block, layout::sprite::y_block, layout::sprite::rotation_block};

double value_of(Address variable) {
    double value;
    std::memcpy(&value, pointer_to<const char>(variable + 4 * layout::variable::value), sizeof value);
    return value;
}

}  // namespace

DirectUpdate::DirectUpdate(Panel& panel, const std::set<std::int32_t>& moving, const ServiceUse& services)
    : panel_(panel), active_(panel) {
    const GaugeModel& model = panel.model();
    results_.resize(model.elements.size());
    const bool v700 = model.version == 700;

    if (v700) {
        if (const Address callback = Words(model.header).word(layout::header::gauge_callback)) {
            Step message;
            message.function = callback;
            message.arguments[0] = model.header;
            message.arguments[1] = 6;
            message.arguments[2] = 0;
            message.argument_count = 3;
            message.returns_double = false;
            steps_.push_back(message);
        }
    }

    // The subtree under the first entry of the element list, depth first,
    // as element_list_update walks it.
    const Address first = Words(model.header).record_at(layout::header::element_list).word(0);
    const int start = model.index_of(first);
    if (start < 0) throw HostError("the gauge's first element is not in its element tree");
    const auto begin = static_cast<std::size_t>(start);
    std::size_t end = begin + 1;
    while (end < model.elements.size() && model.elements[end].depth > model.elements[begin].depth) ++end;

    for (std::size_t index = begin; index < end; ++index) {
        const ElementNode& node = model.elements[index];
        const Words element(node.address);
        const int result_of = static_cast<int>(index);
        auto call_with_element = [&](Step& step, unsigned callback_word) {
            step.function = element.word(callback_word);
            step.arguments[0] = element.base();
            step.argument_count = 1;
            step.result_of = result_of;
        };
        switch (node.kind) {
            case layout::element::needle: {
                Step step;
                const Address source = element.address_of(layout::needle::source);
                add_write(step.writes, source, moving);
                call_with_element(step, v700 ? layout::needle::callback_700 : layout::needle::callback_610);
                if (!v700) step.arguments[0] = source;
                steps_.push_back(step);
                break;
            }
            case layout::element::string: {
                Step step;
                for (unsigned word : string_sources) add_write(step.writes, element.address_of(word), moving);
                call_with_element(step, v700 ? layout::string::callback_700 : layout::string::callback_610);
                if (!v700) {
                    step.value_argument = element.address_of(layout::string::source_1);
                    step.argument_count = 2;
                }
                steps_.push_back(step);
                break;
            }
            case layout::element::icon: {
                Step step;
                add_write(step.writes, element.address_of(layout::icon::source), moving);
                call_with_element(step, layout::icon::callback);
                steps_.push_back(step);
                break;
            }
            case layout::element::sprite:
                for (unsigned b = 0; b < 3; ++b) {
                    Step step;
                    const Words block = element.offset(sprite_blocks[b]);
                    add_write(step.writes, block.base(), moving);
                    step.function = block.word(layout::sprite::block_callback);
                    step.arguments[0] = block.base();
                    step.argument_count = 1;
                    if (b == 2) step.result_of = result_of;
                    steps_.push_back(step);
                }
                break;
            default: break;
        }
    }

    if (!services.routine_variables.empty()) {
        Step after;
        const Address base = load_address(model.header);
        for (Address offset : services.routine_variables) add_write(after.writes, base + offset, moving);
        steps_.push_back(after);
    }
}

void DirectUpdate::add_write(std::vector<Write>& writes, Address variable, const std::set<std::int32_t>& moving) {
    // A variable with token 0 is the module's own: the host leaves it alone.
    const std::int32_t token = Words(variable).signed_word(layout::variable::token);
    if (token == 0) return;
    writes.push_back({variable, moving.count(token) != 0, panel_.variables().get(token)});
}

void DirectUpdate::write(const Write& write, double value) {
    char* words = pointer_to<char>(write.variable);
    const double given = write.moves ? value : write.value;
    std::memmove(words + 4 * layout::variable::previous_value, words + 4 * layout::variable::value, sizeof(double));
    std::memcpy(words + 4 * layout::variable::value, &given, sizeof given);
}

void DirectUpdate::run(double value) {
    for (const Step& step : steps_) {
        for (const Write& w : step.writes) write(w, value);
        if (step.function == 0) continue;
        Word arguments[3] = {step.arguments[0], step.arguments[1], step.arguments[2]};
        if (step.value_argument != 0) push_double(value_of(step.value_argument), arguments);
        const CallOutcome outcome =
            invoke_stdcall(pointer_to<const void>(step.function), std::span<const Word>(arguments, step.argument_count),
                           step.returns_double ? Returns::double_value : Returns::word);
        if (step.result_of >= 0) results_[static_cast<std::size_t>(step.result_of)] = outcome.value;
    }
}

Address DirectUpdate::load_address(Address inside_module) {
    Dl_info info{};
    if (dladdr(pointer_to<const void>(inside_module), &info) == 0 || info.dli_fbase == nullptr)
        throw HostError("no loaded module holds the gauge's records");
    return address_of(info.dli_fbase);
}

DirectUpdate::ServiceUse DirectUpdate::service_use(const std::string& module_path) {
    PanelOptions options;
    options.log_services = true;
    Panel probe(module_path, options);
    probe.start();
    probe.update();
    const Address base = load_address(probe.model().header);
    ServiceUse use;
    // Only the update's own calls: those after the start's.
    const std::deque<ServiceCall>& log = probe.service_log();
    std::size_t first = log.size();
    while (first > 0 && log[first - 1].service != "element_list_generate") --first;
    bool after_elements = false;
    for (std::size_t n = first; n < log.size(); ++n) {
        const ServiceCall& call = log[n];
        if (call.service == "element_list_update") {
            after_elements = true;
        } else if (call.service == "element_list_plot") {
            after_elements = false;
        } else if (call.service == "lookup_var" && !call.arguments.empty()) {
            if (after_elements) use.routine_variables.push_back(call.arguments[0] - base);
            else use.callback_tokens.insert(Words(call.arguments[0]).signed_word(layout::variable::token));
        }
    }
    return use;
}

}  // namespace host::bench
