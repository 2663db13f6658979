// SPDX-License-Identifier: GPL-2.0-or-later
// browser_link.js: the page's side of the browser link (browser_link.cpp), linked into
// zandrovia.js as an emscripten library: the browser's own WebSocket. Its events only
// keep what they bring; the game takes it at its own polls, so no event handler calls
// into the program while ASYNCIFY has its stack put aside.
mergeInto(LibraryManager.library, {
  // state: 0 connecting, 1 open, 3 closed (code and reason as the close event gave them);
  // the page asks 2 too: the server's close frame came, the close event has not
  // inboxBytes: what the messages not taken cost, bounded by maxBytes (overflowed past it)
  $zandroviaSocket: { socket: null, state: 0, inbox: [], code: 0, reason: '', everOpen: false,
                      inboxBytes: 0, maxBytes: 0, overhead: 0, overflowed: false, leaving: false },

  zandrovia_link_open__deps: ['$zandroviaSocket'],
  zandrovia_link_open: function (url, maxBytes, overhead) {
    var link = zandroviaSocket;
    link.maxBytes = maxBytes;
    link.overhead = overhead;
    try {
      link.socket = new WebSocket(UTF8ToString(url));
    } catch (error) {
      link.state = 3;
      link.code = 0;
      link.reason = String(error && error.message || error);
      return;
    }
    link.socket.binaryType = 'arraybuffer';
    // A page left (another address, a reload) may be kept by the browser with its socket
    // open, the seat taken; leaving the page leaves the room. Not with 1000: the seat
    // waits for this tab's token, for a reload.
    window.addEventListener('pagehide', function () { if (link.socket.readyState < 2) link.socket.close(4000, 'the page was left'); });
    link.socket.onopen = function () { link.state = 1; link.everOpen = true; };
    link.socket.onmessage = function (event) {
      if (link.overflowed) return;
      var bytes = typeof event.data === 'string' ? new TextEncoder().encode(event.data) : new Uint8Array(event.data);
      link.inboxBytes += bytes.length + link.overhead;
      // The browser has no backpressure: a server this far ahead is cut. What came
      // before stays to be shown, the welcome and the last screens among it.
      if (link.inboxBytes > link.maxBytes) {
        link.overflowed = true;
        link.inboxBytes -= bytes.length + link.overhead;
        link.socket.close(1000, 'this page could not keep up');  // a page may close with 1000 or 3000-4999 only
        return;
      }
      link.inbox.push(bytes);
      Module.webPage.newsCame();   // a wait of the program ends: the screen is drawn as it comes
    };
    link.socket.onclose = function (event) {
      link.state = 3;
      link.code = event.code;
      link.reason = event.reason;
    };
  },

  zandrovia_link_state__deps: ['$zandroviaSocket'],
  zandrovia_link_state: function () {
    var link = zandroviaSocket;
    // A server that sends its close and holds the connection gets its close event only
    // when the browser gives up on it, seconds later; readyState tells at once.
    if (link.state !== 3 && link.socket && link.socket.readyState === 2 && !link.leaving) return 2;
    return link.state;
  },

  zandrovia_link_ever_open__deps: ['$zandroviaSocket'],
  zandrovia_link_ever_open: function () { return zandroviaSocket.everOpen ? 1 : 0; },

  zandrovia_link_close_code__deps: ['$zandroviaSocket'],
  zandrovia_link_close_code: function () { return zandroviaSocket.code; },

  zandrovia_link_close_reason__deps: ['$zandroviaSocket'],
  zandrovia_link_close_reason: function (into, size) { stringToUTF8(zandroviaSocket.reason, into, size); },

  zandrovia_link_next_size__deps: ['$zandroviaSocket'],
  zandrovia_link_next_size: function () {
    var inbox = zandroviaSocket.inbox;
    return inbox.length ? inbox[0].length : -1;
  },

  zandrovia_link_take__deps: ['$zandroviaSocket'],
  zandrovia_link_take: function (into) {
    var link = zandroviaSocket, bytes = link.inbox.shift();
    link.inboxBytes -= bytes.length + link.overhead;
    HEAPU8.set(bytes, into);
  },

  zandrovia_link_drop__deps: ['$zandroviaSocket'],
  zandrovia_link_drop: function () {
    var link = zandroviaSocket;
    link.inboxBytes -= link.inbox.shift().length + link.overhead;
  },

  zandrovia_link_overflowed__deps: ['$zandroviaSocket'],
  zandrovia_link_overflowed: function () { return zandroviaSocket.overflowed ? 1 : 0; },

  zandrovia_link_send__deps: ['$zandroviaSocket'],
  zandrovia_link_send: function (bytes, size) {
    var socket = zandroviaSocket.socket;
    if (socket && socket.readyState === 1) socket.send(HEAPU8.slice(bytes, bytes + size));
  },

  zandrovia_link_close__deps: ['$zandroviaSocket'],
  zandrovia_link_close: function () {
    var socket = zandroviaSocket.socket;
    zandroviaSocket.leaving = true;
    if (socket && socket.readyState < 2) socket.close(1000);
  },

  // The page's line under the screen (page_client.cpp): joining, in the room, left.
  zandrovia_page_joining: function (address) { Module.webPage.joining(UTF8ToString(address)); },
  zandrovia_page_joined: function (code, address, seat) {
    Module.webPage.joined(UTF8ToString(code), UTF8ToString(address), seat);
  },
  zandrovia_page_left: function (text) { Module.webPage.left(UTF8ToString(text)); },
  zandrovia_page_roster: function (text) { Module.webPage.roster(UTF8ToString(text)); },
  zandrovia_page_notice: function (kind, text) { Module.webPage.notice(kind, UTF8ToString(text)); },
  zandrovia_page_token: function (code, token) { Module.webPage.keepToken(UTF8ToString(code), UTF8ToString(token)); },
  zandrovia_page_room_over: function () { Module.webPage.roomOver(); },
});
