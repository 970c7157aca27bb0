(() => {
    'use strict';
    // Bound now, so that a page that replaces the method later cannot see
    // the texts counted here.
    const codeAt = Function.prototype.call.bind(String.prototype.charCodeAt);
    const isLead = (unit) => unit >= 0xd800 && unit <= 0xdbff;
    const isTrail = (unit) => unit >= 0xdc00 && unit <= 0xdfff;

    // The bytes a text takes in UTF-8, as the shell counts them: one for an
    // ASCII unit, two up to U+07FF, three above, and four for a surrogate
    // pair; a lone surrogate arrives as U+FFFD, three bytes too.
    return function utf8Length(text) {
        const units = text.length;
        let bytes = units;
        for (let index = 0; index < units; index += 1) {
            const unit = codeAt(text, index);
            if (unit < 0x80) continue;
            if (unit < 0x800) {
                bytes += 1;
                continue;
            }
            bytes += 2;
            // A pair is two units of the count already.
            if (isLead(unit) && index + 1 < units && isTrail(codeAt(text, index + 1))) index += 1;
        }
        return bytes;
    };
})()
