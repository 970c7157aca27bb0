{
    const deepFreeze = (value) => {
        if (value !== null && typeof value === 'object') {
            for (const name of Object.keys(value)) deepFreeze(value[name]);
            Object.freeze(value);
        }
        return value;
    };
    define(internals, '__SHELL_PATTERN__', deepFreeze(@@value:pattern@@));
}
