// SPDX-License-Identifier: GPL-2.0-or-later
// web_console.js: the page's side of the web backend, linked into zandrovia.js as an
// emscripten library. Each function hands over to the page (page.js, Module.webPage).
mergeInto(LibraryManager.library, {
  zandrovia_web_canvas_size: function (width, height) {
    var size = Module.webPage.canvasSize();
    HEAP32[width >> 2] = size[0];
    HEAP32[height >> 2] = size[1];
  },
  zandrovia_web_frame: function (rgba, width, height, first, count, x, y, placeWidth, placeHeight, border, whole) {
    Module.webPage.frame(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height, first, count,
                         x, y, placeWidth, placeHeight, border >>> 0, whole !== 0);
  },
  zandrovia_web_take_key: function (key, keySize, code, codeSize, modifiers, at) {
    var event = Module.webPage.takeKey();
    if (!event) return -1;
    stringToUTF8(event.key, key, keySize);
    stringToUTF8(event.code, code, codeSize);
    HEAP32[modifiers >> 2] = event.modifiers;
    HEAPF64[at >> 3] = event.at / 1000;
    return event.kind;
  },
  zandrovia_web_news: function () { return Module.webPage.takeNews() ? 1 : 0; },
  zandrovia_web_sleep: function (ms, wakeOnKey) {
    // wakeOnKey: 1 a key ends the sleep, | 2 the sleep may end a few milliseconds late
    return Asyncify.handleSleep(function (wakeUp) {
      Module.webPage.sleep(ms, (wakeOnKey & 1) !== 0, wakeUp, (wakeOnKey & 2) !== 0);
    });
  },
  zandrovia_web_time_of_day: function () {
    var now = new Date();
    return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() + now.getMilliseconds() / 1000;
  },
  zandrovia_web_sound: function (at, length, frequency) { Module.webPage.sound(at, length, frequency); },
  zandrovia_web_pass: function (at) { Module.webPage.passed(at); },
  zandrovia_web_wants_text: function () { return Module.webPage.wantsText() ? 1 : 0; },
  zandrovia_web_screen_text: function (text) { Module.webPage.screenText(UTF8ToString(text)); },
  zandrovia_web_closed: function (status) { Module.webPage.closed(status); },
  zandrovia_web_replay_mark: function (mark) { Module.webPage.replayMark(UTF8ToString(mark)); },
});
