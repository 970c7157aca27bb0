// The bridge's transport: the custom scheme first, the message channel once
// the scheme has failed for this page.
//
// Everything a page could replace later (fetch, Headers, JSON, prototype
// methods and setters) is taken here, before any page script runs. The key
// only ever enters objects without a prototype that no page code receives,
// so no replaced global, accessor or iterator can observe it.
(function () {
    'use strict';
    // document.open() runs this again in the same window, after page code
    // may have replaced any built-in: the first run's transport stays, and
    // the key is not touched again.
    if ('postMessage' in window.__SHELL_INTERNALS__) return;
    const invokeKey = @@value:invoke_key@@;
    const osName = @@value:os_name@@;
    const channelFetchCommand = @@value:channel_fetch_command@@;
    const invocationScheme = @@value:invocation_scheme@@;
    const encodePayload = @@raw:payload_encoder@@;
    const utf8Length = @@raw:utf8_length@@;
    // What the shell takes, in UTF-8 bytes as it counts them: a body of the
    // scheme, a message of the channel and the URL of the page that sends
    // it, and the bytes of one page's invocations on their way at once.
    const maxBodyBytes = @@value:max_body_bytes@@;
    const maxMessageBytes = @@value:max_message_bytes@@;
    const maxUrlBytes = @@value:max_url_bytes@@;
    const maxBytesInFlight = @@value:max_bytes_in_flight@@;
    const bodyTooLarge = @@value:body_too_large@@;
    const messageTooLarge = @@value:message_too_large@@;
    const urlTooLong = @@value:url_too_long@@;
    const tooManyInFlight = @@value:too_many_in_flight@@;
    const notJson = @@value:not_json@@;
    const pageMarkName = @@value:page_mark_name@@;

    const apply = Reflect.apply;
    const toText = String;
    const nativeFetch = fetch;
    const objectKeys = Object.keys;
    const symbolIterator = Symbol.iterator;
    const TypeErrorConstructor = TypeError;
    const headersForEach = Headers.prototype.forEach;
    const reportError = console.error;
    const consoleObject = console;
    const bufferByteLength = Object.getOwnPropertyDescriptor(ArrayBuffer.prototype, 'byteLength').get;
    const viewByteLength = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(Uint8Array.prototype), 'byteLength').get;
    const dataViewByteLength = Object.getOwnPropertyDescriptor(DataView.prototype, 'byteLength').get;
    const isView = ArrayBuffer.isView;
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
    const pageLocation = window.location;
    const internals = window.__SHELL_INTERNALS__;

    // The headers the transport sets itself; a page's header of the same
    // name, in any letter case, gives way.
    const shellHeaders = { __proto__: null, 'content-type': true, 'shell-callback': true, 'shell-error': true, 'shell-invoke-key': true };
    // Android's engine cannot read answers of custom schemes, except the
    // channel fetch command's.
    const schemeUsable = (cmd) => osName !== 'android' || cmd === channelFetchCommand;

    let schemeFailed = false;
    let bytesInFlight = 0;

    // This document's mark. An answer over the channel runs only in the
    // document whose mark its message carried: the view may already show
    // the next page when the answer arrives.
    const pageMark = (() => {
        const words = new Uint32Array(2);
        crypto.getRandomValues(words);
        return `${words[0]}-${words[1]}`;
    })();

    const then = (promise, onFulfilled, onRejected) => apply(promiseThen, promise, [onFulfilled, onRejected]);

    // The size of a body as the shell will count it.
    function sizeOf(data) {
        if (typeof data === 'string') return utf8Length(data);
        if (!isView(data)) return apply(bufferByteLength, data, []);
        try {
            return apply(viewByteLength, data, []);
        } catch {
            return apply(dataViewByteLength, data, []);
        }
    }

    // A refusal of the page side: the page's console says why, and the
    // invocation fails with the same text.
    function refuse(invocation, text) {
        apply(reportError, consoleObject, [text]);
        internals.runCallback(invocation.error, text);
    }

    // Counts the bytes until the invocation is answered; false, after the
    // refusal, when they do not fit.
    function take(invocation, size) {
        if (bytesInFlight + size > maxBytesInFlight) {
            refuse(invocation, tooManyInFlight);
            return false;
        }
        bytesInFlight += size;
        return true;
    }
    const give = (size) => {
        bytesInFlight -= size;
    };

    // The page's headers in every form fetch takes: a Headers object, pairs,
    // or a record; names lower-cased and a repeated name's values joined, as
    // Headers does. Values fetch would refuse are kept, so that the scheme
    // request fails and the channel carries them, as for any failed request.
    function pageHeadersOf(pageHeaders) {
        const headers = { __proto__: null };
        const add = (name, value) => {
            const lower = apply(stringLowerCase, toText(name), []);
            if (shellHeaders[lower] === true) return;
            const text = toText(value);
            headers[lower] = headers[lower] === undefined ? text : `${headers[lower]}, ${text}`;
        };
        if (pageHeaders == null) return headers;
        try {
            apply(headersForEach, pageHeaders, [(value, name) => add(name, value)]);
            return headers;
        } catch {
            // Not a Headers object.
        }
        if (typeof pageHeaders[symbolIterator] === 'function') {
            for (const pair of pageHeaders) {
                if (pair.length !== 2) throw new TypeErrorConstructor('a header pair must have exactly two items');
                add(pair[0], pair[1]);
            }
            return headers;
        }
        const names = objectKeys(pageHeaders);
        for (let index = 0; index < names.length; index += 1) add(names[index], pageHeaders[names[index]]);
        return headers;
    }

    // Reads everything the page handed over once, so that page code (getters,
    // toString, iterators) runs only here, before the key is used.
    function snapshot(message) {
        const options = message.options;
        const headers = pageHeadersOf(options == null ? undefined : options.headers);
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
    function answer(invocation, response, size) {
        const headers = apply(responseHeaders, response, []);
        const id = apply(headersGet, headers, ['Shell-Response']) === 'ok' ? invocation.callback : invocation.error;
        const read = bodyReaders[contentTypeOf(headers)] ?? readBuffer;
        then(read(response), (value) => {
            give(size);
            internals.runCallback(id, value);
        }, (reason) => {
            give(size);
            fallBack(invocation, reason);
        });
    }

    // The message's JSON text: the ids, key and mark first and the payload
    // last, so that the shell can still read where to send its refusal
    // when what it cannot parse is one of the page's texts (a lone
    // surrogate in the command, a header or the payload). Undefined when
    // JSON cannot carry the payload, which would leave it out.
    function channelText(invocation) {
        const payload = encodePayload({ __proto__: null, payload: invocation.payload }).data;
        if (payload === '{}') return undefined;
        const head = encodePayload({
            __proto__: null,
            callback: invocation.callback,
            error: invocation.error,
            __SHELL_INVOKE_KEY__: invokeKey,
            [pageMarkName]: pageMark,
            cmd: invocation.cmd,
            options: { __proto__: null, ...invocation.options, customProtocolIpcBlocked: schemeFailed },
        }).data;
        // Two JSON objects' texts joined into one: the head's closing brace
        // becomes a comma, the payload's opening one goes.
        return `${apply(stringSlice, head, [0, -1])},${apply(stringSlice, payload, [1])}`;
    }

    // Every refusal of the relay, which cancels what it does not hand the
    // shell, is of the bytes waiting: the size and URL it checks too are
    // checked here first.
    function sendOverChannel(invocation) {
        const text = channelText(invocation);
        if (text === undefined) return refuse(invocation, notJson);
        if (utf8Length(text) > maxMessageBytes) return refuse(invocation, messageTooLarge);
        if (utf8Length(pageLocation.href) > maxUrlBytes) return refuse(invocation, urlTooLong);
        if (!channelPost(text)) refuse(invocation, tooManyInFlight);
    }

    // Runs after the scheme's answer, where nothing could catch a throw: a
    // message that cannot be encoded fails the invocation with the error.
    function fallBack(invocation, reason) {
        console.warn('IPC custom protocol failed, Shell will now use the postMessage interface instead', reason);
        schemeFailed = true;
        try {
            sendOverChannel(invocation);
        } catch (error) {
            internals.runCallback(invocation.error, error);
        }
    }

    function sendOverScheme(invocation) {
        const url = internals.convertFileSrc(invocation.cmd, invocationScheme);
        const body = encodePayload(invocation.payload);
        if (body.data === undefined) return refuse(invocation, notJson);
        const size = sizeOf(body.data);
        if (size > maxBodyBytes) {
            refuse(invocation, bodyTooLarge);
            return;
        }
        if (!take(invocation, size)) return;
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
            give(size);
            fallBack(invocation, reason);
            return;
        }
        then(request, (response) => answer(invocation, response, size), (reason) => {
            give(size);
            fallBack(invocation, reason);
        });
    }

    function postMessage(message) {
        const invocation = snapshot(message);
        if (schemeFailed || !schemeUsable(invocation.cmd)) {
            sendOverChannel(invocation);
        } else {
            sendOverScheme(invocation);
        }
    }

    Object.defineProperty(internals, pageMarkName, { __proto__: null, value: pageMark });
    Object.defineProperty(internals, 'postMessage', { __proto__: null, value: postMessage });
})();
