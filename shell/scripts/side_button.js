// Hands a side-button press or release to the page as a "mousedown" or
// "mouseup" MouseEvent at the element under the pointer and, after a release
// the page did not cancel, moves back or forward in its history. The engine
// would derive x, layerX and pageX (and their y twins) from scrolling and
// layers; the page gets the view coordinates in all of them.
(() => {
  const x = @@value:x@@, y = @@value:y@@;
  const target = document.elementFromPoint(x, y);
  if (target === null) return;
  const event = new MouseEvent(@@value:type@@, {
    view: window, button: @@value:button@@, buttons: @@value:buttons@@, detail: @@value:detail@@,
    clientX: x, clientY: y, screenX: window.screenX + x, screenY: window.screenY + y,
    bubbles: true, cancelable: true, composed: true,
    ctrlKey: @@value:control@@, metaKey: @@value:command@@, shiftKey: @@value:shift@@, altKey: @@value:option@@
  });
  for (const name of ["x", "layerX", "pageX"]) Object.defineProperty(event, name, { value: x, enumerable: true });
  for (const name of ["y", "layerY", "pageY"]) Object.defineProperty(event, name, { value: y, enumerable: true });
  const move = @@value:history_move@@;
  if (target.dispatchEvent(event) && move !== null) history[move]();
})();
