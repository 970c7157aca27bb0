(function () {
    'use strict';
    const internals = window.__SHELL_INTERNALS__;
    const defineProperty = Object.defineProperty;
    // Value-only members: read-only, not enumerable, not reconfigurable.
    const define = (target, name, value) => defineProperty(target, name, { __proto__: null, value });

    @@raw:prototype_freeze@@
    @@raw:pattern@@
    @@raw:dispatcher@@
    @@raw:core_interface@@
    @@raw:event_dispatch@@
})();
