/*
 * Brings every script to the main thread, the only one that touches the label map, and looks up
 * the view there. Entries add and remove the views.
 */
#include "page_evaluator.hpp"

namespace norvak::shell {

void PageEvaluator::evaluate(std::string label, PageId page, std::string script)
{
    if (platform_.is_main_thread()) return evaluate_here(label, page, script);
    platform_.post_to_main(
        [this, label = std::move(label), page, script = std::move(script)] { evaluate_here(label, page, script); });
}

PageEvaluator::Entry PageEvaluator::enter(const std::string& label, NativeWebView& view)
{
    views_[label] = &view;
    return Entry(*this, label);
}

void PageEvaluator::leave(const std::string& label)
{
    views_.erase(label);
}

void PageEvaluator::evaluate_here(const std::string& label, PageId page, const std::string& script)
{
    auto found = views_.find(label);
    // Compared when the script is about to run, not when it was sent: one posted for page 3 is
    // dropped if the view has reached page 4 by then.
    if (found == views_.end() || found->second->current_page() != page) return;
    found->second->evaluate_script(script);
}

} // namespace norvak::shell
