#pragma once

#include "shell/page_id.hpp"
#include "shell/platform.hpp"

#include <functional>
#include <map>
#include <string>
#include <utility>

namespace norvak::shell {

// Runs scripts in the pages of the run's web views, found by label, from
// any thread. The shell enters each web view it creates, and the entry it
// keeps with the view takes the view out as it goes; a script for a web
// view that is gone, or for a page it no longer shows, is dropped. It
// exists before the shell, so that nothing that evaluates in pages needs
// the shell.
class PageEvaluator {
public:
    // A web view's place in the evaluator, for as long as this object lives.
    class Entry {
    public:
        Entry(PageEvaluator& evaluator, std::string label) : evaluator_(&evaluator), label_(std::move(label)) {}
        Entry(Entry&& other) noexcept
            : evaluator_(std::exchange(other.evaluator_, nullptr)), label_(std::move(other.label_))
        {
        }
        Entry& operator=(Entry&&) = delete;
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        ~Entry()
        {
            if (evaluator_) evaluator_->leave(label_);
        }

    private:
        PageEvaluator* evaluator_;
        std::string label_;
    };

    // The platform outlives this object.
    explicit PageEvaluator(Platform& platform) : platform_(platform) {}
    PageEvaluator(const PageEvaluator&) = delete;
    PageEvaluator& operator=(const PageEvaluator&) = delete;

    // Any thread: on the main thread the script goes to the engine at once
    // (which runs it later by itself); from elsewhere it is posted there.
    void evaluate(std::string label, PageId page, std::string script);

    // Main thread: the view can be reached while the entry lives.
    [[nodiscard]] Entry enter(const std::string& label, NativeWebView& view);

private:
    void leave(const std::string& label);
    void evaluate_here(const std::string& label, PageId page, const std::string& script);

    Platform& platform_;
    // Main thread only.
    std::map<std::string, NativeWebView*, std::less<>> views_;
};

} // namespace norvak::shell
