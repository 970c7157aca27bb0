// The bridge's transport: the custom scheme first, the message channel once
// the scheme has failed for this page.
//
// Everything a page could replace later (fetch, Headers, JSON, prototype
// methods and setters) is taken here, before any page script runs. The key
// only ever enters objects without a prototype that no page code receives,
// so no replaced global, accessor or iterator can observe it.
(function () {
    'use strict';
    const invokeKey = @@value:invoke_key@@;
    const osName = @@value:os_name@@;
    const channelFetchCommand = @@value:channel_fetch_command@@;
    const encodePayload = @@raw:payload_encoder@@;

    const apply = Reflect.apply;
    const toText = String;
    const objectKeys = Object.keys;
    const nativeFetch = fetch;
    const promiseThen = Promise.prototype.then;
    const responseHeaders = Object.getOwnPropertyDescriptor(Response.prototype, 'headers').get;
    const responseText = Response.prototype.text;
    const responseJson = Response.prototype.json;
    const responseArrayBuffer = Response.prototype.arrayBuffer;
    const headersGet = Headers.prototype.get;
    const stringIndexOf = String.prototype.indexOf;
    const stringSlice = String.prototype.slice;
    const stringLowerCase = String.prototype.toLowerCase;
    const channelPost = window.ipc.postMessage;
    const internals = window.__SHELL_INTERNALS__;

    // The headers the transport sets itself; a page's header of the same
    // name, in any letter case, gives way.
    const shellHeaders = { __proto__: null, 'content-type': true, 'shell-callback': true, 'shell-error': true, 'shell-invoke-key': true };
    // Android's engine cannot read answers of custom schemes, except the
    // channel fetch command's.
    const schemeUsable = (cmd) => osName !== 'android' || cmd === channelFetchCommand;

    let schemeFailed = false;

    const then = (promise, onFulfilled, onRejected) => apply(promiseThen, promise, [onFulfilled, onRejected]);

    // Reads everything the page handed over once, so that page code (getters,
    // toString) runs only here, before the key is used.
    function snapshot(message) {
        const options = message.options;
        const pageHeaders = options == null ? undefined : options.headers;
        const headers = { __proto__: null };
        if (pageHeaders != null) {
            const names = objectKeys(pageHeaders);
            for (let index = 0; index < names.length; index += 1) {
                const name = names[index];
                if (shellHeaders[apply(stringLowerCase, name, [])] !== true) headers[name] = toText(pageHeaders[name]);
            }
        }
        const callback = message.callback;
        const error = message.error;
        return {
            __proto__: null,
            cmd: toText(message.cmd),
            callback,
            error,
            callbackText: toText(callback),
            errorText: toText(error),
            payload: message.payload,
            options: options == null ? undefined : { __proto__: null, ...options, headers },
            headers,
        };
    }

    function contentTypeOf(headers) {
        const value = apply(headersGet, headers, ['Content-Type']);
        if (value === null) return '';
        const comma = apply(stringIndexOf, value, [',']);
        return comma < 0 ? value : apply(stringSlice, value, [0, comma]);
    }

    const bodyReaders = {
        __proto__: null,
        'application/json': (response) => apply(responseJson, response, []),
        'text/plain': (response) => apply(responseText, response, []),
    };
    const readBuffer = (response) => apply(responseArrayBuffer, response, []);

    // A failure to fetch or to read the answer falls back; a callback that
    // throws is the page's own error.
    function answer(invocation, response) {
        const headers = apply(responseHeaders, response, []);
        const id = apply(headersGet, headers, ['Shell-Response']) === 'ok' ? invocation.callback : invocation.error;
        const read = bodyReaders[contentTypeOf(headers)] ?? readBuffer;
        then(read(response), (value) => internals.runCallback(id, value), (reason) => fallBack(invocation, reason));
    }

    function sendOverChannel(invocation) {
        const message = {
            __proto__: null,
            cmd: invocation.cmd,
            callback: invocation.callback,
            error: invocation.error,
            options: { __proto__: null, ...invocation.options, customProtocolIpcBlocked: schemeFailed },
            payload: invocation.payload,
            __SHELL_INVOKE_KEY__: invokeKey,
        };
        channelPost(encodePayload(message).data);
    }

    function fallBack(invocation, reason) {
        console.warn('IPC custom protocol failed, Shell will now use the postMessage interface instead', reason);
        schemeFailed = true;
        sendOverChannel(invocation);
    }

    function sendOverScheme(invocation) {
        const url = internals.convertFileSrc(invocation.cmd, 'ipc');
        const body = encodePayload(invocation.payload);
        const headers = {
            __proto__: null,
            ...invocation.headers,
            'Content-Type': body.contentType,
            'Shell-Callback': invocation.callbackText,
            'Shell-Error': invocation.errorText,
            'Shell-Invoke-Key': invokeKey,
        };
        let request;
        try {
            request = nativeFetch(url, { __proto__: null, method: 'POST', headers, body: body.data });
        } catch (reason) {
            fallBack(invocation, reason);
            return;
        }
        then(request, (response) => answer(invocation, response), (reason) => fallBack(invocation, reason));
    }

    function postMessage(message) {
        const invocation = snapshot(message);
        if (schemeFailed || !schemeUsable(invocation.cmd)) {
            sendOverChannel(invocation);
        } else {
            sendOverScheme(invocation);
        }
    }

    Object.defineProperty(internals, 'postMessage', { __proto__: null, value: postMessage });
})();
