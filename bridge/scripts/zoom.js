// Keyboard and wheel zoom of the page, kept between 0.2 and 10.
(function () {
    'use strict';
    const osName = @@value:os_name@@;
    const modifier = { __proto__: null, macos: 'metaKey', ios: 'metaKey' }[osName] ?? 'ctrlKey';
    const step = 0.2;
    const keySteps = { __proto__: null, '-': -step, '=': step, '+': step };
    let level = 1;

    function zoomTo(next) {
        level = Math.min(Math.max(next, 0.2), 10);
        window.__SHELL_INTERNALS__.invoke('plugin:webview|set_webview_zoom', { value: level });
    }

    window.addEventListener('keydown', (event) => {
        if (!event[modifier]) return;
        if (event.key === '0') {
            zoomTo(1);
        } else if (event.key in keySteps) {
            zoomTo(level + keySteps[event.key]);
        }
    });

    window.addEventListener('wheel', (event) => {
        if (!event.ctrlKey) return;
        event.preventDefault();
        zoomTo(level + (event.deltaY < 0 ? step : -step));
    }, { passive: false });
})();
