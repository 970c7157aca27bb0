// Presses on elements marked with data-shell-drag-region move or maximise
// the window.
(function () {
    'use strict';
    const osName = @@value:os_name@@;
    const startDragging = 'plugin:window|start_dragging';
    const toggleMaximize = 'plugin:window|internal_toggle_maximize';

    // Where a double click maximises: on the second press, or on its release
    // at the press position (so that a drag after a double press does not).
    const doubleClickRule = { __proto__: null, macos: 'release' }[osName] ?? 'press';

    const clickableTags = new Set(['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY']);
    const clickableRoles = new Set(['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option']);

    function isClickable(element) {
        if (clickableTags.has(element.tagName)) return true;
        const editable = element.getAttribute('contenteditable');
        if (editable !== null && editable !== 'false') return true;
        const tabIndex = element.getAttribute('tabindex');
        if (tabIndex !== null && tabIndex !== '-1') return true;
        return clickableRoles.has(element.getAttribute('role'));
    }

    function isDragRegion(event) {
        const path = event.composedPath();
        for (let index = 0; index < path.length; index += 1) {
            const element = path[index];
            if (!(element instanceof HTMLElement)) continue;
            const region = element.getAttribute('data-shell-drag-region');
            if (region === null) {
                if (isClickable(element)) return false;
            } else if (region === 'false') {
                return false;
            } else if (region === 'deep') {
                return true;
            } else if (region === '' || region === 'true') {
                return index === 0;
            }
        }
        return false;
    }

    const invoke = (cmd) => window.__SHELL_INTERNALS__.invoke(cmd);
    const isPrimary = (event) => event.button === 0;
    let doublePress = null;

    document.addEventListener('mousedown', (event) => {
        if (!isPrimary(event) || (event.detail !== 1 && event.detail !== 2) || !isDragRegion(event)) return;
        if (event.detail === 2 && doubleClickRule === 'release') {
            doublePress = { x: event.clientX, y: event.clientY };
            return;
        }
        event.preventDefault();
        event.stopImmediatePropagation();
        invoke(event.detail === 2 ? toggleMaximize : startDragging);
    });

    if (doubleClickRule === 'release') {
        document.addEventListener('mouseup', (event) => {
            if (!isPrimary(event) || event.detail !== 2) return;
            const press = doublePress;
            doublePress = null;
            if (press !== null && press.x === event.clientX && press.y === event.clientY && isDragRegion(event)) {
                invoke(toggleMaximize);
            }
        });
    }
})();
