(() => {
    'use strict';
    const apply = Reflect.apply;
    const stringify = JSON.stringify;
    const isArray = Array.isArray;
    const isView = ArrayBuffer.isView;
    const arrayFrom = Array.from;
    const fromEntries = Object.fromEntries;
    const getPrototype = Object.getPrototypeOf;
    const objectPrototype = Object.prototype;
    const arrayPrototype = Array.prototype;
    const Uint8ArrayConstructor = Uint8Array;
    const getterOf = (target, name) => Object.getOwnPropertyDescriptor(target, name).get;
    const bufferLength = getterOf(ArrayBuffer.prototype, 'byteLength');
    const mapSize = getterOf(Map.prototype, 'size');
    const typedArrayTag = getterOf(Object.getPrototypeOf(Uint8Array.prototype), Symbol.toStringTag);

    // Brand checks through built-in getters: unlike instanceof they run no
    // code a page could have planted.
    const hasBrand = (brandGetter, value) => {
        try {
            apply(brandGetter, value, []);
            return true;
        } catch {
            return false;
        }
    };
    const isObject = (value) => value !== null && (typeof value === 'object' || typeof value === 'function');
    // Plain objects and arrays, nearly every value of a payload, are none of
    // these built-ins (as instanceof sees it) and are not asked: a brand
    // check throws, which is slow, for every value that fails it.
    const isPlain = (value) => {
        const prototype = getPrototype(value);
        return prototype === objectPrototype || prototype === arrayPrototype || prototype === null;
    };
    const builtIn = (check) => (value) => isObject(value) && !isPlain(value) && check(value);
    const isArrayBuffer = builtIn((value) => hasBrand(bufferLength, value));
    const isMap = builtIn((value) => hasBrand(mapSize, value));
    const isUint8Array = builtIn((value) => apply(typedArrayTag, value, []) === 'Uint8Array');

    function replacer(key, value) {
        if (!isObject(value)) return value;
        if (isMap(value)) return fromEntries(value);
        if (isUint8Array(value)) return arrayFrom(value);
        if (isArrayBuffer(value)) return arrayFrom(new Uint8ArrayConstructor(value));
        const toIpc = value.__SHELL_TO_IPC_KEY__;
        return typeof toIpc === 'function' ? apply(toIpc, value, []) : value;
    }

    return function encodePayload(value) {
        if (isView(value) || isArrayBuffer(value)) {
            return { __proto__: null, contentType: 'application/octet-stream', data: value };
        }
        // fetch would send a plain array as its text ("1,2,3"): send its
        // numbers as the bytes they stand for instead.
        if (isArray(value)) {
            return { __proto__: null, contentType: 'application/octet-stream', data: new Uint8ArrayConstructor(value) };
        }
        return { __proto__: null, contentType: 'application/json', data: stringify(value, replacer) };
    };
})()
