// The page scripts in a fake page: a vm context with just enough of window,
// document, fetch and the native post function for the bridge to run. The
// scripts and the invocation key come from dump_page_scripts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { webcrypto } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { inspect, types } from 'node:util';
import vm from 'node:vm';

const directory = process.env.NORVAK_PAGE_SCRIPTS;
assert.ok(directory, 'NORVAK_PAGE_SCRIPTS names the directory of the dumped scripts');
const key = fs.readFileSync(path.join(directory, 'key.txt'), 'utf8');
// The names the scripts share with the shell, as the shell's code has them.
const wire = JSON.parse(fs.readFileSync(path.join(directory, 'wire_names.json'), 'utf8'));
const scripts = Array.from({ length: 10 }, (_, index) =>
    fs.readFileSync(path.join(directory, `${String(index + 1).padStart(2, '0')}.js`), 'utf8'));

const refusal = (cmd) => `Command ${cmd} not allowed by ACL`;

// Answers like the shell with the empty grant: every command is refused.
function refuseAll(request, page) {
    return new page.Response(JSON.stringify(refusal(request.cmd)), {
        headers: { 'Content-Type': 'application/json', 'Shell-Response': 'error' },
    });
}

// Answers every command with null, for scripts that do not await their calls.
function acceptAll(request, page) {
    return new page.Response('null', { headers: { 'Content-Type': 'application/json', 'Shell-Response': 'ok' } });
}

function fakeFetchClasses() {
    // Takes what fetch takes: another Headers, pairs, or a record; a name
    // given twice keeps both values, joined.
    class Headers {
        #entries = new Map();
        constructor(init = {}) {
            const pairs = init instanceof Headers ? init.#entries
                : typeof init[Symbol.iterator] === 'function' ? Array.from(init, (pair) => {
                    if (pair.length !== 2) throw new TypeError('Headers pair must have two items');
                    return pair;
                })
                    : Object.keys(init).map((name) => [name, init[name]]);
            // As the engine's does, without reaching the page-visible append.
            for (const [name, value] of pairs) this.#add(name, value);
        }
        append(name, value) {
            this.#add(name, value);
        }
        #add(name, value) {
            const lower = String(name).toLowerCase();
            const earlier = this.#entries.get(lower);
            this.#entries.set(lower, earlier === undefined ? String(value) : `${earlier}, ${value}`);
        }
        get(name) {
            return this.#entries.get(String(name).toLowerCase()) ?? null;
        }
        forEach(callback) {
            for (const [name, value] of [...this.#entries].sort()) callback(value, name, this);
        }
    }
    class Response {
        #body;
        #headers;
        constructor(body, { status = 200, headers = {} } = {}) {
            this.#body = body;
            this.#headers = new Headers(headers);
            this.status = status;
        }
        get headers() {
            return this.#headers;
        }
        async text() {
            return typeof this.#body === 'string' ? this.#body : new TextDecoder().decode(this.#body);
        }
        async arrayBuffer() {
            return typeof this.#body === 'string' ? new TextEncoder().encode(this.#body).buffer : this.#body;
        }
        async json() {
            return JSON.parse(await this.text());
        }
    }
    return { Headers, Response };
}

// The members of a fetch init, read the way the Fetch standard's dictionary
// conversion reads them, so that a prototype accessor would be reached.
const initMembers = ['body', 'cache', 'credentials', 'duplex', 'headers', 'integrity', 'keepalive', 'method', 'mode',
    'priority', 'redirect', 'referrer', 'referrerPolicy', 'signal', 'window'];

function readHeadersInit(init) {
    const headers = {};
    const iterator = init[Symbol.iterator];
    if (iterator !== undefined) {
        for (const [name, value] of Reflect.apply(iterator, init, [])) headers[String(name).toLowerCase()] = String(value);
        return headers;
    }
    for (const name of Reflect.ownKeys(init)) headers[String(name).toLowerCase()] = String(init[name]);
    return headers;
}

class HTMLElement {
    constructor(tagName, attributes = {}, parent = null) {
        this.tagName = tagName;
        this.attributes = attributes;
        this.parent = parent;
    }
    getAttribute(name) {
        return Object.hasOwn(this.attributes, name) ? this.attributes[name] : null;
    }
}

// With `relay`, the channel's messages go through the shell's relay
// (createRelay), which may refuse them.
function createPage({ respond = refuseAll, zoom = false, crypto = webcrypto, relay = null } = {}) {
    const requests = [];
    const posted = [];
    const warnings = [];
    const errors = [];
    const listeners = { document: {}, window: {} };
    const classes = fakeFetchClasses();
    const location = relay?.location ?? { href: 'https://portaal.norvak.nl/app/' };
    const page = { requests, posted, warnings, errors, location, channelInits: [], ...classes };
    const addListener = (where) => (type, listener) => {
        (listeners[where][type] ??= []).push(listener);
    };
    function fetch(url, init) {
        const seen = {};
        for (const member of initMembers) seen[member] = init[member];
        const request = {
            url,
            method: seen.method,
            headers: readHeadersInit(seen.headers),
            body: seen.body,
            cmd: decodeURIComponent(url.slice(`${wire.invocationScheme}://localhost/`.length)),
        };
        requests.push(request);
        return new Promise((resolve) => setImmediate(resolve)).then(() => respond(request, page));
    }
    const context = vm.createContext({
        console: { warn: (...args) => warnings.push(args), error: (...args) => errors.push(args), log: () => {} },
        crypto,
        location,
        setInterval,
        clearInterval,
        fetch,
        Headers: classes.Headers,
        Response: classes.Response,
        HTMLElement,
        document: { addEventListener: addListener('document') },
        addEventListener: addListener('window'),
        // The message channel dispatches on the window; the relay of the
        // shell's own script world is not part of the page.
        EventTarget: class {
            dispatchEvent(event) {
                if (event.type.startsWith('shell-ipc-')) {
                    posted.push(event.detail);
                    page.channelInits.push(event.init);
                    relay?.deliver(event);
                }
                return !event.defaultPrevented;
            }
        },
        CustomEvent: class {
            constructor(type, init) {
                this.type = type;
                this.init = init;
                this.detail = init.detail;
                this.defaultPrevented = false;
            }
            preventDefault() {
                if (this.init.cancelable) this.defaultPrevented = true;
            }
        },
    });
    vm.runInContext('globalThis.window = globalThis;', context);
    for (const script of scripts.slice(0, zoom ? 10 : 9)) vm.runInContext(script, context);
    page.window = context;
    page.run = (code) => vm.runInContext(code, context);
    page.dispatch = (where, type, event) => {
        for (const listener of listeners[where][type] ?? []) listener(event);
    };
    return page;
}

// Values of the page's realm as plain values of this one, for deepEqual.
const plain = (value) => JSON.parse(JSON.stringify(value));
const isError = (value) => Object.prototype.toString.call(value) === '[object Error]';

// Lets fetch answers, body reads and promise reactions run.
const settle = () => new Promise((resolve) => setTimeout(resolve, 20));

test('bridge members are value-only, the bridge object stays extensible, print is plain', () => {
    const page = createPage();
    const { window } = page;
    const internals = window.__SHELL_INTERNALS__;
    for (const name of ['invoke', 'transformCallback', 'unregisterCallback', 'runCallback', 'callbacks',
        'convertFileSrc', 'ipc', 'postMessage', 'metadata', 'plugins', '__SHELL_PATTERN__']) {
        const descriptor = Object.getOwnPropertyDescriptor(internals, name);
        assert.ok(descriptor && 'value' in descriptor, name);
        assert.equal(descriptor.writable, false, name);
        assert.equal(descriptor.enumerable, false, name);
        assert.equal(descriptor.configurable, false, name);
    }
    assert.ok(Object.isExtensible(internals));
    assert.ok(Object.isFrozen(internals.ipc));
    assert.deepEqual({ ...internals.__SHELL_PATTERN__ }, { pattern: 'brownfield' });
    assert.ok(Object.isFrozen(internals.__SHELL_PATTERN__));

    assert.equal(window.isShell, true);
    assert.deepEqual(Object.getOwnPropertyNames(window.ipc), ['postMessage']);
    assert.ok(Object.isFrozen(window.ipc));
    window.ipc.postMessage('probe');
    assert.deepEqual(page.posted, ['probe'], 'a message travels as the event detail');
    assert.equal(Object.getPrototypeOf(page.channelInits[0]), null, 'the event init reaches no page accessor');
    page.posted.length = 0;
    assert.equal(typeof window.__SHELL_EVENT_PLUGIN_INTERNALS__.unregisterListener, 'function');
    assert.equal(typeof window.__internal_unstable_listeners_function_id__, 'function');

    const print = Object.getOwnPropertyDescriptor(window, 'print');
    assert.deepEqual([print.writable, print.enumerable, print.configurable], [true, true, true]);
});

test('metadata labels, path constants and file URLs', () => {
    const { window } = createPage();
    const internals = window.__SHELL_INTERNALS__;
    assert.equal(internals.metadata.currentWindow.label, 'main');
    assert.equal(internals.metadata.currentWebview.label, 'main');
    assert.equal(internals.plugins.path.sep, '/');
    assert.equal(internals.plugins.path.delimiter, ':');
    assert.equal(internals.convertFileSrc('a/b c'), 'asset://localhost/a%2Fb%20c');
    assert.equal(internals.convertFileSrc('plugin:window|x', 'ipc'), 'ipc://localhost/plugin%3Awindow%7Cx');
});

test('invoke sends one scheme request carrying the ids and the key', async () => {
    const page = createPage();
    const result = page.run(`__SHELL_INTERNALS__.invoke('plugin:window|start_dragging', { a: 1 },
        { headers: { 'X-Extra': 'yes', 'shell-invoke-key': 'forged' } })`);
    await assert.rejects(result, (error) => error === refusal('plugin:window|start_dragging'));
    assert.equal(page.requests.length, 1);
    const [request] = page.requests;
    assert.equal(request.url, 'ipc://localhost/plugin%3Awindow%7Cstart_dragging');
    assert.equal(request.method, 'POST');
    assert.equal(request.body, '{"a":1}');
    assert.equal(request.headers['content-type'], 'application/json');
    assert.equal(request.headers['shell-invoke-key'], key, 'the page cannot override the key');
    assert.equal(request.headers['x-extra'], 'yes');
    assert.match(request.headers['shell-callback'], /^\d+$/);
    assert.match(request.headers['shell-error'], /^\d+$/);
    assert.notEqual(request.headers['shell-callback'], request.headers['shell-error']);
    assert.equal(page.window.__SHELL_INTERNALS__.callbacks.size, 0, 'both handlers are gone after the answer');
    assert.equal(page.posted.length, 0);
});

test('answers are routed by Shell-Response and read by content type', async () => {
    const cases = [
        { headers: { 'Shell-Response': 'ok', 'Content-Type': 'application/json' }, body: '{"n":[1,2]}', ok: true, value: { n: [1, 2] } },
        { headers: { 'Shell-Response': 'error', 'Content-Type': 'application/json' }, body: '"nope"', ok: false, value: 'nope' },
        { headers: { 'Shell-Response': 'ok', 'Content-Type': 'application/json,text/plain' }, body: '7', ok: true, value: 7 },
        { headers: { 'Content-Type': 'text/plain' }, status: 500, body: 'missing Origin header', ok: false, value: 'missing Origin header' },
        { headers: { 'Shell-Response': 'ok', 'Content-Type': 'text/plain' }, body: '{"raw":1}', ok: true, value: '{"raw":1}' },
        { headers: { 'Shell-Response': 'ok', 'Content-Type': 'application/octet-stream' }, body: new Uint8Array([5, 6]).buffer, ok: true, bytes: [5, 6] },
        { headers: { 'Shell-Response': 'ok' }, body: new Uint8Array([9]).buffer, ok: true, bytes: [9] },
    ];
    for (const c of cases) {
        const page = createPage({ respond: (request, p) => new p.Response(c.body, { status: c.status, headers: c.headers }) });
        const settled = await page.run(`__SHELL_INTERNALS__.invoke('cmd')`).then(
            (value) => ({ ok: true, value }), (value) => ({ ok: false, value }));
        const label = JSON.stringify(c.headers);
        assert.equal(settled.ok, c.ok, label);
        if (c.bytes) {
            assert.equal(Object.prototype.toString.call(settled.value), '[object ArrayBuffer]', label);
            assert.deepEqual([...new Uint8Array(settled.value)], c.bytes, label);
        } else {
            assert.deepEqual(plain(settled.value), c.value, label);
        }
        assert.equal(page.warnings.length, 0, label);
    }
});

test('a failed scheme request falls back to the message channel for good', async () => {
    for (const failure of ['network', 'unreadable body']) {
        const page = createPage({
            respond: (request, p) => {
                if (failure === 'network') throw new TypeError('Load failed');
                return new p.Response('{not json', { headers: { 'Shell-Response': 'ok', 'Content-Type': 'application/json' } });
            },
        });
        const first = page.run(`__SHELL_INTERNALS__.invoke('plugin:path|resolve', { p: 'x' }, { headers: { 'X-A': 'b' } })`);
        await settle();
        assert.equal(page.requests.length, 1, failure);
        assert.equal(page.warnings.length, 1, failure);
        assert.equal(page.warnings[0][0], 'IPC custom protocol failed, Shell will now use the postMessage interface instead');
        assert.ok(isError(page.warnings[0][1]), 'the warning carries the error');
        assert.equal(page.posted.length, 1, 'the failed call is sent again exactly once');

        const message = JSON.parse(page.posted[0]);
        assert.equal(message.cmd, 'plugin:path|resolve');
        assert.deepEqual(message.payload, { p: 'x' });
        assert.equal(message.__SHELL_INVOKE_KEY__, key);
        assert.equal(message.options.customProtocolIpcBlocked, true);
        assert.deepEqual(message.options.headers, { 'x-a': 'b' }, 'names as Headers gives them');
        assert.equal(message.callback, Number(page.requests[0].headers['shell-callback']));
        assert.equal(message.error, Number(page.requests[0].headers['shell-error']));

        // The shell answers a channel message by evaluating runCallback.
        page.run(`__SHELL_INTERNALS__.runCallback(${message.callback}, { done: true })`);
        assert.deepEqual(plain(await first), { done: true });

        const second = page.run(`__SHELL_INTERNALS__.invoke('plugin:app|version')`);
        await settle();
        assert.equal(page.requests.length, 1, 'no scheme request after the switch');
        assert.equal(page.posted.length, 2);
        assert.equal(page.warnings.length, 1);
        const later = JSON.parse(page.posted[1]);
        assert.equal(later.cmd, 'plugin:app|version');
        page.run(`__SHELL_INTERNALS__.runCallback(${later.error}, "refused")`);
        await assert.rejects(second, (error) => error === 'refused');
    }
});

test('payload encoder: raw bytes for arrays and buffers, replacer rules for JSON', async () => {
    const page = createPage();
    const sent = (payload) => {
        page.run(`__SHELL_INTERNALS__.invoke('cmd', ${payload}).catch(() => {})`);
        return page.requests.at(-1);
    };
    for (const payload of ['[1, 2, 3]', 'new Uint8Array([1, 2])', 'new Uint8Array([3]).buffer', 'new DataView(new ArrayBuffer(2))']) {
        const request = sent(payload);
        assert.equal(request.headers['content-type'], 'application/octet-stream', payload);
        assert.equal(typeof request.body, 'object', `${payload} is the body itself`);
    }
    assert.deepEqual([...sent('[1, 2, 3]').body], [1, 2, 3]);
    // An array travels as the bytes its numbers stand for, not as the text fetch would make of it.
    const arrayBody = sent('[1, 2, 300]').body;
    assert.ok(ArrayBuffer.isView(arrayBody), 'an array is sent as a byte view');
    assert.deepEqual([...arrayBody], [1, 2, 44]);

    const request = sent(`{
        map: new Map([['a', 1], ['b', new Map([['c', 2]])]]),
        bytes: new Uint8Array([1, 255]),
        buffer: new Uint8Array([7, 8]).buffer,
        custom: { __SHELL_TO_IPC_KEY__() { return { converted: this.inner }; }, inner: 4 },
        view: new Uint16Array([1]),
        plain: [1, 'two'],
    }`);
    assert.equal(request.headers['content-type'], 'application/json');
    assert.deepEqual(JSON.parse(request.body), {
        map: { a: 1, b: { c: 2 } },
        bytes: [1, 255],
        buffer: [7, 8],
        custom: { converted: 4 },
        view: { 0: 1 },
        plain: [1, 'two'],
    });
    await settle();
});

test('an invocation the transport cannot encode is rejected and leaves no handler behind', async () => {
    const page = createPage();
    const internals = page.window.__SHELL_INTERNALS__;
    const cases = [
        ['a payload too deep for JSON', `(() => { let deep = {}; for (let i = 0; i < 1e6; i += 1) deep = { deep }; return __SHELL_INTERNALS__.invoke('cmd', deep); })()`],
        ['a command with a lone surrogate', `__SHELL_INTERNALS__.invoke('plugin:x|\\ud800')`],
    ];
    for (const [name, code] of cases) {
        const outcome = await page.run(code).then(() => 'fulfilled', (reason) => reason.name);
        assert.match(outcome, /RangeError|URIError/, name);
        assert.equal(internals.callbacks.size, 0, name);
    }
    assert.equal(page.requests.length, 0);
});

test('runCallback warns about an unknown id', () => {
    const page = createPage();
    page.window.__SHELL_INTERNALS__.runCallback(12345, null);
    assert.deepEqual(page.warnings, [["[SHELL] Couldn't find callback id 12345. This might happen when the app is reloaded while the shell is running an asynchronous operation."]]);
});

test('transformCallback: once removes itself first, a missing handler is allowed', () => {
    const { window } = createPage();
    const internals = window.__SHELL_INTERNALS__;
    let registeredWhileRunning;
    const once = internals.transformCallback((data) => {
        registeredWhileRunning = internals.callbacks.has(once);
        return data;
    }, true);
    internals.runCallback(once, 1);
    assert.equal(registeredWhileRunning, false);
    const kept = internals.transformCallback(undefined);
    internals.runCallback(kept, 1);
    assert.ok(internals.callbacks.has(kept));
    internals.unregisterCallback(kept);
    assert.ok(!internals.callbacks.has(kept));
});

test('callback ids: each one fresh from the random source, unaffected by a page\'s typed array getters', () => {
    // A source that hands out 0, 1, 2, ... shows which draws became ids. It
    // reads the length as the engine does, not through the page's getter.
    const lengthOf = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(Uint8Array.prototype), 'length').get;
    let drawn = 0;
    let draws = 0;
    const counting = {
        getRandomValues(array) {
            draws += 1;
            const length = lengthOf.call(array);
            for (let index = 0; index < length; index += 1) array[index] = drawn++;
            return array;
        },
    };
    const page = createPage({ crypto: counting });
    page.run(`
        const typedArray = Object.getPrototypeOf(Uint32Array.prototype);
        Object.defineProperty(typedArray, 'length', { get: () => 1 });
        Object.defineProperty(Uint32Array.prototype, '0', { get: () => 7 });
    `);
    const ids = [];
    for (let index = 0; index < 200; index += 1) ids.push(page.window.__SHELL_INTERNALS__.transformCallback(() => {}));
    // The transport drew the document's two-word mark first.
    assert.deepEqual(ids, Array.from({ length: 200 }, (_, index) => index + 2));
    assert.ok(draws < 10, `ids drawn in batches, not one draw each (${draws} draws for 200 ids)`);
});

test('event delivery reaches the registered handlers; unregisterListener drops one', () => {
    const page = createPage();
    const received = page.run(`
        const received = [];
        const handler = __SHELL_INTERNALS__.transformCallback((event) => received.push({ ...event }));
        const registry = Object.create(null);
        registry['shell://resize'] = Object.create(null);
        Object.defineProperty(registry['shell://resize'], 3, { value: { target: { kind: 'Any' }, handlerId: handler }, configurable: true });
        Object.defineProperty(window, '__internal_unstable_listeners_object_id__', { value: registry, configurable: true });
        __internal_unstable_listeners_function_id__({ event: 'shell://resize', payload: { width: 1 } }, [3, 4]);
        __SHELL_EVENT_PLUGIN_INTERNALS__.unregisterListener('shell://resize', 3);
        __internal_unstable_listeners_function_id__({ event: 'shell://resize', payload: null }, [3]);
        received;
    `);
    assert.deepEqual(plain(received), [{ event: 'shell://resize', payload: { width: 1 }, id: 3 }]);
    assert.equal(page.warnings.length, 1, 'the dropped handler is reported as unknown');
});

test('drag regions decide by attribute and clickability', async () => {
    const el = (tag, attributes, parent) => new HTMLElement(tag, attributes, parent);
    const pathOf = (element) => {
        const path = [];
        for (let node = element; node; node = node.parent) path.push(node);
        return [...path, { nodeName: '#document' }, { window: true }];
    };
    const region = (value) => (value === undefined ? {} : { 'data-shell-drag-region': value });
    const cases = [];
    const add = (name, target, expected, detail = 1, button = 0) => cases.push({ name, target, expected, detail, button });

    add('no attribute', el('DIV', {}, el('BODY')), null);
    add('empty on target', el('DIV', region('')), 'start_dragging');
    add('"true" on target', el('DIV', region('true')), 'start_dragging');
    add('"true" on parent only', el('SPAN', {}, el('DIV', region('true'))), null);
    add('"deep" on parent', el('SPAN', {}, el('DIV', region('deep'))), 'start_dragging');
    add('button inside "deep"', el('BUTTON', {}, el('DIV', region('deep'))), null);
    add('button with its own region', el('BUTTON', region('')), 'start_dragging');
    add('"false" inside "deep"', el('SPAN', {}, el('DIV', region('false'), el('DIV', region('deep')))), null);
    add('role link inside "deep"', el('SPAN', { role: 'link' }, el('DIV', region('deep'))), null);
    add('tabindex 0 inside "deep"', el('SPAN', { tabindex: '0' }, el('DIV', region('deep'))), null);
    add('tabindex -1 inside "deep"', el('SPAN', { tabindex: '-1' }, el('DIV', region('deep'))), 'start_dragging');
    add('contenteditable inside "deep"', el('SPAN', { contenteditable: '' }, el('DIV', region('deep'))), null);
    add('contenteditable false inside "deep"', el('SPAN', { contenteditable: 'false' }, el('DIV', region('deep'))), 'start_dragging');
    add('double press maximises here', el('DIV', region('deep')), 'internal_toggle_maximize', 2);
    add('triple press', el('DIV', region('deep')), null, 3);
    add('secondary button', el('DIV', region('deep')), null, 1, 2);

    for (const c of cases) {
        const page = createPage({ respond: acceptAll });
        const flags = { prevented: false, stopped: false };
        page.dispatch('document', 'mousedown', {
            button: c.button, detail: c.detail, clientX: 1, clientY: 1,
            composedPath: () => pathOf(c.target),
            preventDefault: () => { flags.prevented = true; },
            stopImmediatePropagation: () => { flags.stopped = true; },
        });
        const sent = page.requests.map((request) => request.cmd);
        assert.deepEqual(sent, c.expected ? [`plugin:window|${c.expected}`] : [], c.name);
        assert.equal(flags.prevented, c.expected !== null, c.name);
        assert.equal(flags.stopped, c.expected !== null, c.name);
        assert.equal(page.warnings.length, 0, c.name);
    }
    await settle();
});

test('window.print goes through invoke and is refused', async () => {
    const page = createPage();
    await assert.rejects(page.run('window.print()'), (error) => error === refusal('plugin:webview|print'));
    assert.deepEqual(page.requests.map((request) => request.cmd), ['plugin:webview|print']);
});

test('zoom hotkeys step, clamp and reset the level', async () => {
    const page = createPage({ respond: acceptAll, zoom: true });
    const key = (k, ctrlKey = true) => page.dispatch('window', 'keydown', { key: k, ctrlKey, metaKey: false });
    key('=');
    key('+');
    key('x');
    key('-', false);
    for (let i = 0; i < 60; i += 1) key('-');
    key('0');
    let prevented = false;
    page.dispatch('window', 'wheel', { ctrlKey: true, deltaY: -3, preventDefault: () => { prevented = true; } });
    const levels = page.requests.map((request) => JSON.parse(request.body).value);
    assert.ok(prevented);
    assert.equal(page.requests.every((request) => request.cmd === 'plugin:webview|set_webview_zoom'), true);
    assert.equal(levels.length, 64);
    assert.ok(Math.abs(levels[0] - 1.2) < 1e-9 && Math.abs(levels[1] - 1.4) < 1e-9);
    assert.equal(levels[62 - 1], 0.2, 'clamped at the bottom');
    assert.equal(levels[62], 1, 'reset');
    assert.ok(Math.abs(levels[63] - 1.2) < 1e-9);
    await settle();
});

// Looks for the key in a value and everything reachable from it, including
// non-enumerable members and the source text of functions.
function reachesKey(value, seen = new Set()) {
    if (typeof value === 'string') return value.includes(key);
    if (value === null || (typeof value !== 'object' && typeof value !== 'function') || seen.has(value)) return false;
    seen.add(value);
    if (typeof value === 'function' && Function.prototype.toString.call(value).includes(key)) return true;
    if (types.isMap(value)) {
        for (const entry of Map.prototype.entries.call(value)) if (reachesKey(entry, seen)) return true;
    }
    for (const name of Reflect.ownKeys(value)) {
        const descriptor = Object.getOwnPropertyDescriptor(value, name);
        if (descriptor && 'value' in descriptor && reachesKey(descriptor.value, seen)) return true;
    }
    return false;
}

test('the key is not reachable from the bridge or any exposed function', () => {
    const { window } = createPage({ zoom: true });
    for (const name of ['__SHELL_INTERNALS__', 'ipc', '__SHELL_EVENT_PLUGIN_INTERNALS__', 'print',
        '__internal_unstable_listeners_function_id__']) {
        assert.equal(reachesKey(window[name]), false, name);
    }
});

// A page that, after the scripts ran, replaces every global, prototype method
// and accessor the bridge could touch, and records what each one is handed.
const hostilePage = `
    'use strict';
    const apply = Reflect.apply;
    const observed = { __proto__: null, length: 0 };
    let recording = false;
    const record = (...values) => {
        if (recording) return;
        recording = true;
        observed[observed.length] = values;
        observed.length += 1;
        recording = false;
    };
    const wrap = (owner, name) => {
        const original = owner[name];
        owner[name] = function (...args) { record(this, ...args); return apply(original, this, args); };
    };
    for (const [owner, names] of [
        [window, ['fetch', 'String', 'encodeURIComponent']],
        [JSON, ['stringify', 'parse']],
        [Array.prototype, ['push', 'map', 'join', 'slice']],
        [Array, ['from', 'isArray']],
        [Object, ['keys', 'defineProperty', 'assign', 'fromEntries', 'entries']],
        [Reflect, ['apply', 'ownKeys']],
        [Headers.prototype, ['get']],
        [Response.prototype, ['text', 'arrayBuffer', 'json']],
        [Promise.prototype, ['then']],
        [String.prototype, ['indexOf', 'slice', 'toLowerCase', 'split']],
        [Map.prototype, ['get', 'set', 'delete']],
        [Function.prototype, ['call', 'apply', 'bind']],
    ]) for (const name of names) wrap(owner, name);
    Headers.prototype.set = Headers.prototype.append = function (...args) { record(this, ...args); };
    const OriginalHeaders = Headers;
    window.Headers = function (...args) { record(...args); return new OriginalHeaders(...args); };
    for (const name of ${JSON.stringify(initMembers)}.concat(['then', 'toJSON', '__SHELL_TO_IPC_KEY__', 'Content-Type',
        'Shell-Invoke-Key', '__SHELL_INVOKE_KEY__', 'options', 'payload', 'data', 'contentType', 'id', 'value'])) {
        Object.defineProperty(Object.prototype, name, {
            __proto__: null,
            get() { record(this); return undefined; },
            set(value) { record(this, value); },
            configurable: true,
        });
    }
    Object.defineProperty(Object.prototype, Symbol.iterator, {
        __proto__: null,
        get() { record(this); return undefined; },
        configurable: true,
    });
    for (const index of ['0', '1', '2']) {
        Object.defineProperty(Array.prototype, index, { __proto__: null, set(value) { record(this, value); }, configurable: true });
    }
    Object.defineProperty(Map, Symbol.hasInstance, { __proto__: null, value: (value) => { record(value); return false; } });
    observed;
`;

test('a hostile page that replaces globals after the scripts ran never sees the key', async () => {
    for (const transport of ['scheme', 'channel']) {
        const page = createPage({
            respond: (request, p) => {
                if (transport === 'channel') throw new TypeError('blocked');
                return refuseAll(request, p);
            },
        });
        const observed = page.run(hostilePage);
        page.run(`
            window.__SHELL_INTERNALS__.invoke('plugin:window|start_dragging',
                { list: [1, 2], map: new Map([['k', 1]]), bytes: new Uint8Array([1]) },
                { headers: { 'X-Page': 'p' } }).catch(() => {});
            window.__SHELL_INTERNALS__.invoke('plugin:app|version', [1, 2]).catch(() => {});
        `);
        await settle();
        assert.ok(observed.length > 0, `${transport}: the hooks did run`);
        for (let index = 0; index < observed.length; index += 1) {
            assert.equal(reachesKey(observed[index]), false, `${transport}: a hook saw the key`);
        }

        // The bridge still sent the key where it belongs.
        if (transport === 'scheme') {
            assert.equal(page.requests.length, 2);
            for (const request of page.requests) assert.equal(request.headers['shell-invoke-key'], key);
        } else {
            assert.equal(page.posted.length, 2);
            for (const text of page.posted) assert.equal(JSON.parse(text).__SHELL_INVOKE_KEY__, key);
        }
    }
});

test('page headers are taken in every form fetch takes', async () => {
    const forms = {
        record: `{ 'X-One': '1', 'X-Two': 'b' }`,
        pairs: `[['X-One', '1'], ['x-two', 'a'], ['X-Two', 'b'], ['Shell-Invoke-Key', 'forged']]`,
        headers: `new Headers({ 'X-One': '1', 'X-Two': 'b' })`,
    };
    for (const [form, init] of Object.entries(forms)) {
        const page = createPage();
        await page.run(`__SHELL_INTERNALS__.invoke('plugin:app|version', {}, { headers: ${init} })`).catch(() => {});
        const { headers } = page.requests[0];
        assert.equal(headers['x-one'], '1', form);
        assert.equal(headers['x-two'], form === 'pairs' ? 'a, b' : 'b', form);
        assert.equal(headers['shell-invoke-key'], key, form);
        assert.equal(headers['0'], undefined, form);
    }
    // What fetch refuses, invoke refuses the same way.
    const page = createPage();
    await assert.rejects(page.run(`__SHELL_INTERNALS__.invoke('cmd', {}, { headers: [['only one']] })`),
        (error) => error.name === 'TypeError');
    assert.equal(page.requests.length, 0);
});

test('scripts run again in the same window hand no secret to a page that replaced the built-ins', () => {
    const page = createPage();
    const internals = page.window.__SHELL_INTERNALS__;
    const postMessage = internals.postMessage;
    const channel = page.window.ipc;
    // What document.open() does: the same window runs every script again,
    // after the page replaced whatever it liked.
    const seen = page.run(`
        const seen = [];
        const keep = (owner, name) => {
            const original = owner[name];
            owner[name] = function (...args) { seen.push(args); return Reflect.apply(original, this, args); };
        };
        keep(JSON, 'parse');
        keep(Object, 'defineProperty');
        keep(Object, 'freeze');
        window.fetch = (...args) => { seen.push(args); return new Promise(() => {}); };
        seen;
    `);
    for (const script of scripts.slice(0, 9)) {
        try {
            page.run(script);
        } catch {
            // A member that already exists cannot be defined again.
        }
    }
    // A secret as text, or a function of this run that holds one: both
    // senders are named postMessage. The first run's are the page's anyway.
    const pageWindow = page.run('window');
    const reached = (value, depth = 0) => {
        if (typeof value === 'string') return value.includes(key) || value.startsWith('shell-ipc-');
        if (typeof value === 'function') {
            return value.name === 'postMessage' && value !== postMessage && value !== channel.postMessage;
        }
        if (value === null || typeof value !== 'object' || value === pageWindow || depth > 3) return false;
        return Reflect.ownKeys(value).some((name) => {
            const descriptor = Object.getOwnPropertyDescriptor(value, name);
            return descriptor !== undefined && 'value' in descriptor && reached(descriptor.value, depth + 1);
        });
    };
    assert.ok(seen.length > 0, 'the replaced built-ins were called');
    for (const args of seen) {
        assert.equal(args.some((value) => reached(value)), false, `a page function was handed ${inspect(args)}`);
    }
    assert.equal(internals.postMessage, postMessage);
    assert.equal(page.window.ipc, channel);
});

test('the transport refuses what the shell would not take, before anything is sent', async () => {
    const page = createPage({ respond: () => new Promise(() => {}) });
    const bodyLimit = page.run(`${scripts[2].match(/maxBodyBytes = (\d+)/)[1]}`);
    const inFlight = page.run(`${scripts[2].match(/maxBytesInFlight = (\d+)/)[1]}`);
    const tooLarge = page.run(`__SHELL_INTERNALS__.invoke('cmd', new Uint8Array(${bodyLimit} + 1))`);
    await assert.rejects(tooLarge, (text) => text === `request body is larger than ${bodyLimit} bytes`);
    // A JSON body counts in UTF-8 bytes, as the shell counts it: fewer
    // UTF-16 units than the limit are not enough.
    const tooManyBytes = page.run(`__SHELL_INTERNALS__.invoke('cmd', '\u00e9'.repeat(${bodyLimit / 2}))`);
    await assert.rejects(tooManyBytes, (text) => text === `request body is larger than ${bodyLimit} bytes`);
    assert.equal(page.requests.length, 0);

    // Bodies still unanswered fill the bound; the next one is refused.
    const fitting = inFlight / bodyLimit;
    for (let index = 0; index < fitting; index += 1) page.run(`__SHELL_INTERNALS__.invoke('cmd', new Uint8Array(${bodyLimit}))`);
    const refused = page.run(`__SHELL_INTERNALS__.invoke('cmd', new Uint8Array(1))`);
    await assert.rejects(refused, (text) => /bytes of invocations are on their way/.test(text));
    await settle();
    assert.equal(page.requests.length, fitting);
    assert.equal(page.errors.length, 3, 'each refusal is on the console');
});

// The relay in the shell's own world, with a native handler whose replies
// the test gives by hand.
function createRelay() {
    const relay = fs.readFileSync(path.join(directory, 'relay.js'), 'utf8');
    const number = (name) => Number(relay.match(new RegExp(`${name} = (\\d+)`))[1]);
    const handed = [];
    const location = { href: 'https://portaal.norvak.nl/app/' };
    let listener = null;
    const context = vm.createContext({
        location,
        addEventListener: (type, callback) => { listener = callback; },
        webkit: {
            messageHandlers: {
                [wire.messageHandler]: {
                    postMessage(message) {
                        return new Promise((reply) => handed.push({ message, reply }));
                    },
                },
            },
        },
    });
    vm.runInContext('globalThis.window = globalThis;', context);
    vm.runInContext(relay, context);
    return {
        handed,
        location,
        deliver: (event) => listener(event),
        // Whether the relay took the text; it refuses by cancelling the event.
        post: (detail) => {
            let taken = true;
            listener({ detail, preventDefault: () => { taken = false; } });
            return taken;
        },
        window: number('windowBytes'),
        windowMessages: number('windowMessages'),
        waitingLimit: number('maxBytesWaiting'),
        maxBytes: number('maxBytes'),
        maxUrlBytes: number('maxUrlBytes'),
    };
}

test('the relay hands the shell one window of messages at a time and refuses past its bound', async () => {
    const relay = createRelay();
    const text = 'x'.repeat(relay.window / 4);
    for (let index = 0; index < 10; index += 1) relay.post(text);
    assert.equal(relay.handed.length, 4, 'a window of texts goes to the shell');
    relay.handed[0].reply();
    await settle();
    assert.equal(relay.handed.length, 5, 'the next goes once the shell has taken one');
    assert.deepEqual(plain(relay.handed[0].message), { frame: 'https://portaal.norvak.nl/app/', body: text });

    // Small texts: a count bounds the window too.
    const small = createRelay();
    for (let index = 0; index < 100; index += 1) small.post('{}');
    assert.equal(small.handed.length, small.windowMessages);

    // Texts beyond the bound of what may wait are refused; so are texts the
    // shell would not take, counted in its UTF-8 bytes, and a page URL the
    // shell would not copy. The shell hears of none of them.
    const full = createRelay();
    const large = 'y'.repeat(full.maxBytes);
    const fitting = Math.floor(full.waitingLimit / (full.maxBytes + 64));
    const taken = Array.from({ length: fitting + 5 }, () => full.post(large));
    assert.equal(taken.filter(Boolean).length, fitting + 1, 'one is with the shell, the bound waits');
    assert.deepEqual(taken.slice(fitting + 1), [false, false, false, false]);
    assert.equal(full.handed.length, 1);

    const fresh = createRelay();
    assert.equal(fresh.post('x'.repeat(fresh.maxBytes + 1)), false);
    assert.equal(fresh.post('\u00e9'.repeat(fresh.maxBytes / 2 + 1)), false, 'more bytes than the shell takes');
    assert.equal(fresh.post(42), false);
    fresh.location.href = `https://portaal.norvak.nl/app/#${'x'.repeat(fresh.maxUrlBytes)}`;
    assert.equal(fresh.post('{}'), false);
    fresh.location.href = 'https://portaal.norvak.nl/app/';
    // Two, four and three bytes a character: a pair of surrogates is one
    // character, a lone one arrives as U+FFFD.
    for (const [text, bytes] of [['\u00e9', 2], ['\ud83d\ude00', 4], ['\ud800', 3], ['\udc00', 3]]) {
        const fitting = Math.floor(fresh.maxBytes / bytes);
        assert.equal(createRelay().post(text.repeat(fitting + 1)), false, `${bytes} bytes`);
        assert.equal(createRelay().post(text.repeat(fitting)), true, `${bytes} bytes`);
    }
    assert.equal(fresh.handed.length, 0);
});

// A page whose scheme requests fail, so that its invocations go over the
// channel, through the shell's relay, from the first on.
function channelPage() {
    const relay = createRelay();
    const page = createPage({ respond: () => { throw new TypeError('Load failed'); }, relay });
    // Nothing answers here: the relay's shell takes every text at once.
    const handed = relay.handed;
    handed.push = function (entry) {
        entry.reply();
        return Array.prototype.push.call(this, entry);
    };
    return { page, relay };
}

// The refusal texts the transport was filled with.
const texts = Object.fromEntries(['messageTooLarge', 'urlTooLong', 'tooManyInFlight', 'notJson'].map((name) => {
    const filled = scripts[2].match(new RegExp(`const ${name} = ("(?:[^"\\\\]|\\\\.)*");`));
    return [name, filled && JSON.parse(filled[1])];
}));

test('every invocation settles: what either transport cannot carry is refused with its text', async () => {
    // A payload JSON cannot carry, over either transport.
    const unwritable = ['function () {}', 'Symbol("s")', '({ toJSON() { return undefined; } })',
        '({ __SHELL_TO_IPC_KEY__() { return () => 1; } })'];
    for (const transport of ['scheme', 'channel']) {
        const { page, relay } = transport === 'scheme' ? { page: createPage() } : channelPage();
        for (const payload of unwritable) {
            const outcome = page.run(`__SHELL_INTERNALS__.invoke('plugin:app|version', ${payload})`);
            await assert.rejects(outcome, (text) => text === texts.notJson, `${transport}: ${payload}`);
        }
        await settle();
        assert.equal(transport === 'scheme' ? page.requests.length : relay.handed.length, 0, transport);
        assert.equal(page.window.__SHELL_INTERNALS__.callbacks.size, 0, transport);
    }

    // Over the channel, each bound in the unit the shell counts it in.
    const { page, relay } = channelPage();
    const maxMessage = Number(scripts[2].match(/maxMessageBytes = (\d+)/)[1]);
    const invoke = (payload) => page.run(`__SHELL_INTERNALS__.invoke('plugin:app|version', ${payload})`);
    await assert.rejects(invoke(`'\u00e9'.repeat(600000)`), (text) => text === texts.messageTooLarge);
    page.location.href = `https://portaal.norvak.nl/app/#${'x'.repeat(Number(scripts[2].match(/maxUrlBytes = (\d+)/)[1]))}`;
    await assert.rejects(invoke('{}'), (text) => text === texts.urlTooLong);
    page.location.href = 'https://portaal.norvak.nl/app/';
    assert.equal(relay.handed.length, 0);
    invoke(`'\u00e9'.repeat(${maxMessage / 2 - 1000})`);
    await settle();
    assert.equal(relay.handed.length, 1, 'a message within the bound reaches the shell');
    const message = JSON.parse(relay.handed[0].message.body);
    assert.deepEqual(Object.keys(message),
        ['callback', 'error', '__SHELL_INVOKE_KEY__', '__SHELL_PAGE__', 'cmd', 'options', 'payload'],
        'what addresses the answer comes before every text of the page');

    // Texts the relay keeps back while the shell has not taken the earlier
    // ones: those past its bound fail at once, the rest reach the shell.
    const slow = createRelay();
    const waiting = createPage({ respond: () => { throw new TypeError('Load failed'); }, relay: slow });
    const count = 40;
    const outcomes = Array.from({ length: count }, () =>
        waiting.run(`__SHELL_INTERNALS__.invoke('plugin:app|version', 'x'.repeat(${maxMessage - 1000}))`)
            .then(() => 'answered', (text) => text));
    await settle();
    for (let index = 0; index < slow.handed.length; index += 1) {
        slow.handed[index].reply();
        await settle();
    }
    const refused = (await Promise.race([Promise.all(outcomes.slice(-5)), settle().then(() => 'pending')]));
    assert.deepEqual(refused, Array(5).fill(texts.tooManyInFlight));
    assert.ok(slow.handed.length > count / 2, `${slow.handed.length} reached the shell`);

    // A message that cannot be encoded once the scheme has failed, where
    // nothing could catch the throw.
    const { page: late } = channelPage();
    await assert.rejects(late.run(`__SHELL_INTERNALS__.invoke('plugin:app|version', {}, { big: 1n })`),
        (error) => error.name === 'TypeError');
});
