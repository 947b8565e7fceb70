// Runs in the bridge's own script world, in the main frame only. Page scripts share the DOM with
// this world but none of its variables or built-ins, and the "lumex" message channel exists only
// here: frames and page scripts can neither read the invoke key nor post to the channel. The
// page's transport script hands calls over as event texts (see transport.js for their forms);
// this script adds the key, this document's token and the frame's address, sends them, and hands
// the answers back.
//
// Every document gets a token of its own, drawn here when it starts. The native side ties each
// call to its page load by that token, and addresses every delivery (events, channel messages)
// to the token of the page load it was made for: a delivery that arrives in any other document
// (the next page, after a navigation) is dropped here, before the page could see it.
(function () {
  const invokeKey = __LUMEX_RENDER_INVOKE_KEY__;
  const pageToken = (() => {
    const bytes = new Uint8Array(16);
    window.crypto.getRandomValues(bytes);
    return Array.from(bytes, (b) => (b < 16 ? '0' : '') + b.toString(16)).join('');
  })();
  const callEvent = __LUMEX_RENDER_CALL_EVENT__;
  const answerEvent = __LUMEX_RENDER_ANSWER_EVENT__;
  const schemeBase = 'bridge://localhost/';
  const handler = window.webkit.messageHandlers[__LUMEX_NAME_MESSAGE_HANDLER__];
  const maxCallBytes = Number(__LUMEX_RENDER_MAX_CALL_BYTES__);
  const callTooLarge = __LUMEX_RENDER_CALL_TOO_LARGE__;
  let schemeBlocked = false;

  // The answer event is re-initialised for every answer, as the page's call event is (see
  // transport.js); an answer sent while it is being dispatched gets an event of its own.
  const answerEventObject = new CustomEvent(answerEvent);
  let dispatching = false;
  // Large data of the bridge scheme goes beside its id and kind (see transport.js).
  const largeText = Number(__LUMEX_RENDER_LARGE_TEXT__);
  function answer(id, kind, data) {
    if (data.length > largeText) {
      handOverList([id, kind, data]);
    } else {
      handOver(id + ':' + kind + data);
    }
  }
  // Bytes go as [id, ArrayBuffer].
  function answerBytes(id, buffer) {
    handOverList([id, buffer]);
  }
  // A list goes in an event of its own, so that no event keeps its data once it is handed over.
  function handOverList(detail) {
    window.dispatchEvent(new CustomEvent(answerEvent, { detail }));
  }
  function handOver(detail) {
    // A large text gets an event of its own, so that no event keeps it once it is handed over.
    if (dispatching || detail.length > largeText) {
      window.dispatchEvent(new CustomEvent(answerEvent, { detail }));
      return;
    }
    dispatching = true;
    try {
      answerEventObject.initCustomEvent(answerEvent, false, false, detail);
      window.dispatchEvent(answerEventObject);
    } finally {
      dispatching = false;
    }
  }

  // The callback or error id written in text[from, to): decimal digits only; -1 for anything
  // else. Read in place, where a slice and a conversion would make two strings per id. The page's
  // transport reads answer ids the same way: the two worlds share no code.
  function idAt(text, from, to) {
    if (to <= from || to - from > 10) return -1;
    let id = 0;
    for (let i = from; i < to; ++i) {
      const digit = text.charCodeAt(i) - 48;
      if (digit < 0 || digit > 9) return -1;
      id = id * 10 + digit;
    }
    return id;
  }

  // Whether `reserved` bytes and `text` in UTF-8 (a lone surrogate as U+FFFD) are over the limit
  // the native side applies. A call over it is refused here, before it costs the application
  // process anything; the characters are counted only when the length alone does not tell.
  function overLimit(text, reserved) {
    const room = maxCallBytes - reserved;
    if (text.length > room) return true;
    if (text.length * 3 <= room) return false;
    let bytes = 0;
    for (let i = 0; i < text.length && bytes <= room; ++i) {
      const c = text.charCodeAt(i);
      const next = c >= 0xd800 && c < 0xdc00 ? text.charCodeAt(i + 1) : 0;
      if (next >= 0xdc00 && next < 0xe000) {
        bytes += 4;
        ++i;
      } else {
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
      }
    }
    return bytes > room;
  }

  // A body is JSON text (counted in UTF-8) or bytes (a Uint8Array).
  function bodyOverLimit(body) {
    return typeof body === 'string' ? overLimit(body, 0) : body.length > maxCallBytes;
  }

  // Calls sent on the message channel in one turn of the page (a burst at start, a Promise.all)
  // travel together: one message, one call per line. The page's transport gathers them and hands
  // them over in one event once the turn's script has run. While fewer than `overlapping`
  // messages await their replies, the turn's calls are shared out over as many messages as there
  // are free, each posted as soon as it is full: the native side starts on the first while the
  // rest are read, and the messages overlap across the processes where there are CPUs to spare;
  // with none free they travel in one. A call this world makes itself (a scheme call resent as a
  // message) is posted at the end of the turn.
  // The native side answers in the reply. When every answer in it is JSON text, the reply is
  // already the page's answer event text ("B" and a line "<id>:j<JSON text>" per answer) and is
  // handed on as it is. Otherwise it has one line per call in order, "1" (result) or "0" (error)
  // then "j" and JSON text or "6" and raw bytes in base64 (handed on as an ArrayBuffer), or an
  // empty line for a call answered later (as a delivery, see below) or dropped.
  const overlapping = 2;
  let awaitingReply = 0;  // messages posted whose reply has not come yet
  const queued = [];
  let queuedIds = [];  // callback and error id of each queued call
  let queuedLength = 0;
  let queuedHead = '';  // the message head of the queued calls, read once for them

  // Queues a call, and with `atTurnEnd` posts the queue at the end of the turn; without it, the
  // caller posts the queue itself (flushMessage). The call's text holds no line feed. A call that
  // is plainly within the limit and small is queued at once; any other is read apart, so that
  // the hot function stays small enough for the script engine to optimise early.
  function sendMessage(callback, error, call, atTurnEnd = true) {
    const head = queued.length > 0 ? queuedHead : messageHead();
    if (call.length > largeText || overfills(head, call)) {
      sendLargeMessage(callback, error, call, atTurnEnd, head);
      return;
    }
    queueCall(callback, error, call, atTurnEnd, head);
  }

  function sendLargeMessage(callback, error, call, atTurnEnd, head) {
    const reserved = head.length;
    if (overLimit(call, reserved)) {
      answer(error, 't', callTooLarge);
      return;
    }
    // A large call goes at once, alone, as [head, call]: the native side joins the two, where
    // joining them here would copy the call into a new string first.
    if (call.length > largeText) {
      flushMessage();
      post([head, call], [callback, error]);
      return;
    }
    // The message stays within the limit: a call that might take it over goes in the next one.
    if (queued.length > 0 && overfills(head, call)) flushMessage();
    queueCall(callback, error, call, atTurnEnd, head);
  }

  // Whether the queued calls and `call` might take a message with this head over the limit,
  // counted at three bytes a character at most.
  function overfills(head, call) {
    return head.length + (queuedLength + call.length) * 3 > maxCallBytes;
  }

  function queueCall(callback, error, call, atTurnEnd, head) {
    if (queued.length === 0) {
      if (atTurnEnd) queueMicrotask(flushMessage);
      queuedHead = head;
    }
    queued.push(call);
    queuedIds.push(callback, error);
    queuedLength += call.length + 1;
  }

  const keyAndToken = invokeKey + pageToken;
  function messageHead() {
    return keyAndToken + location.href + '\n';
  }

  // The answer of a reply line to the call whose ids are `callback` and `error`: bytes and large
  // texts are handed over at once; any other answer is returned as its "<id>:<kind><data>" text,
  // for the caller to hand over with its siblings.
  function settled(callback, error, line) {
    const id = line[0] === '1' ? callback : error;
    if (line[1] === '6') {
      answerBytes(id, Uint8Array.fromBase64(line.slice(2)).buffer);
      return null;
    }
    if (line.length - 2 > largeText) {
      handOverList([id, line[1], line.slice(2)]);
      return null;
    }
    return id + ':' + line.slice(1);
  }

  function flushMessage() {
    if (queued.length === 0) return;
    const message = queuedHead + (queued.length === 1 ? queued[0] : queued.join('\n'));
    const ids = queuedIds;
    queued.length = 0;
    queuedIds = [];
    queuedLength = 0;
    post(message, ids);
  }

  // Posts a message of calls whose callback and error ids are `ids`, and settles them from the
  // reply.
  function post(message, ids) {
    ++awaitingReply;
    handler.postMessage(message).then(
      (reply) => {
        --awaitingReply;
        settleReply(ids, reply);
      },
      (failure) => {
        --awaitingReply;
        for (let i = 1; i < ids.length; i += 2) answer(ids[i], 't', String(failure));
      });
  }

  // The answers ready in a reply go to the page in one event, "B" and a line per answer; bytes
  // and large texts go on their own.
  function settleReply(ids, reply) {
    if (typeof reply !== 'string') return;
    if (reply[0] === 'B') {
      handOver(reply);
    } else {
      settleLines(ids, reply);
    }
  }

  // A reply of a line per call (see above).
  function settleLines(ids, reply) {
    const calls = ids.length / 2;
    let batch = 'B';
    let at = 0;
    for (let i = 0; i < calls && at <= reply.length; ++i) {
      let end = reply.indexOf('\n', at);
      if (end < 0) end = reply.length;
      const text = end - at >= 2 ? settled(ids[2 * i], ids[2 * i + 1], reply.slice(at, end))
        : null;
      if (text !== null) batch += (batch.length > 1 ? '\n' : '') + text;
      at = end + 1;
    }
    if (batch.length > 1) handOver(batch);
  }

  // `body` is JSON text, or a Uint8Array of raw bytes or of arguments in parts (call.parts names
  // the lengths).
  function sendScheme(callback, error, call, body) {
    if (bodyOverLimit(body)) {
      answer(error, 't', callTooLarge);
      return;
    }
    const bytes = typeof body !== 'string';
    const headers = new Headers(call.headers);
    headers.set('Content-Type', bytes ? 'application/octet-stream' : 'application/json');
    if (bytes && call.parts !== undefined) {
      headers.set(__LUMEX_NAME_PARTS_HEADER__, String(call.parts));
    } else {
      headers.delete(__LUMEX_NAME_PARTS_HEADER__);
    }
    headers.set(__LUMEX_NAME_CALLBACK_HEADER__, String(callback));
    headers.set(__LUMEX_NAME_ERROR_HEADER__, String(error));
    headers.set(__LUMEX_NAME_INVOKE_KEY_HEADER__, invokeKey);
    headers.set(__LUMEX_NAME_PAGE_TOKEN_HEADER__, pageToken);
    fetch(schemeBase + encodeURIComponent(call.cmd), {
      method: 'POST', body, headers,
    }).then((response) => {
      const kind = response.headers.get(__LUMEX_NAME_RESPONSE_HEADER__);
      if (kind !== 'ok' && kind !== 'error') {
        // 403: a dropped call, which never settles; anything else is a malformed request.
        if (response.status !== 403) response.text().then((text) => answer(error, 't', text));
        return;
      }
      const id = kind === 'ok' ? callback : error;
      const type = response.headers.get('Content-Type') || '';
      if (type.startsWith('application/json')) {
        response.text().then((text) => answer(id, 'j', text));
      } else if (type.startsWith('text/plain')) {
        response.text().then((text) => answer(id, 't', text));
      } else {
        response.arrayBuffer().then((buffer) => answerBytes(id, buffer));
      }
    }, () => {
      if (!schemeBlocked) {
        schemeBlocked = true;
        console.warn('lumex: the bridge scheme is blocked in this page (for example by its ' +
          'content security policy); using the message channel from now on.');
      }
      sendMessage(callback, error, asMessage(callback, error, call, body));
    });
  }

  // The message form of a call meant for the scheme: raw bytes as a number array, arguments in
  // parts as their lengths and the body in base64.
  function asMessage(callback, error, call, body) {
    const message = { cmd: call.cmd, callback, error, headers: call.headers };
    if (typeof body !== 'string') {
      if (call.parts !== undefined) {
        message.parts = String(call.parts);
        message.body = body.toBase64();
      } else {
        message.bytes = true;
        message.payload = Array.from(body);
      }
    } else if (body !== '') {
      try {
        message.payload = JSON.parse(body);
      } catch (e) {
        // An unserialisable payload travels as none, as the message channel would send it.
      }
    }
    return JSON.stringify(message);
  }

  // Calls of one turn: "M", then a line of ids and a line of JSON text each (see transport.js).
  // A line that is not ids is skipped with the line after it.
  function turnCalls(text) {
    let lines = 1;
    for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) ++lines;
    const messages = Math.max(1, overlapping - awaitingReply);
    const perMessage = Math.ceil(Math.floor(lines / 2) / messages);
    let at = 1;
    while (at < text.length) {
      const line = text.indexOf('\n', at);
      let end = text.indexOf('\n', line + 1);
      if (line < 0) break;
      if (end < 0) end = text.length;
      const comma = text.indexOf(',', at);
      const callback = idAt(text, at, comma);
      const error = idAt(text, comma + 1, line);
      if (comma < line && callback >= 0 && error >= 0) {
        sendMessage(callback, error, text.slice(line + 1, end), false);
        if (queued.length >= perMessage) flushMessage();
      }
      at = end + 1;
    }
    flushMessage();
  }

  // A scheme call: "s<callback>,<error>\n<JSON of cmd, headers>" and its body, JSON text after
  // a line feed or `bytes` beside the head.
  function schemeCall(callback, error, text, head, bytes) {
    const split = bytes ? -1 : text.indexOf('\n', head + 1);
    const body = bytes || (split < 0 ? '' : text.slice(split + 1));
    const call = JSON.parse(text.slice(head + 1, split < 0 ? text.length : split));
    if (!schemeBlocked) {
      sendScheme(callback, error, call, body);
    } else if (bodyOverLimit(body)) {
      answer(error, 't', callTooLarge);
    } else {
      sendMessage(callback, error, asMessage(callback, error, call, body));
    }
  }

  // A scheme call, its body in its text or beside it.
  function ownCall(detail) {
    let text = detail;
    let bytes = null;
    if (Array.isArray(detail)) {
      if (!(detail[1] instanceof Uint8Array)) return;
      bytes = detail[1];
      text = detail[0];
    }
    if (typeof text !== 'string') return;
    const head = text.indexOf('\n');
    const comma = text.indexOf(',');
    const callback = idAt(text, 1, comma);
    const error = idAt(text, comma + 1, head);
    if (head < 0 || comma > head || callback < 0 || error < 0) return;
    try {
      if (text[0] === 's') schemeCall(callback, error, text, head, bytes);
    } catch (failure) {
      answer(error, 't', String(failure));
    }
  }

  window.addEventListener(callEvent, (event) => {
    const detail = event.detail;
    if (typeof detail === 'string' && detail[0] === 'M') {
      turnCalls(detail);
    } else {
      ownCall(detail);
    }
  });

  // Deliveries: the native side evaluates this function in this world with the token of the
  // page load a delivery was made for. A late answer to a call ("<id>:6" and base64) is handed on
  // as bytes; every other text as it is.
  Object.defineProperty(window, __LUMEX_NAME_DELIVER_FUNCTION__, {
    value: (token, text) => {
      if (token !== pageToken || typeof text !== 'string') return;
      const colon = text.indexOf(':');
      if (colon > 0 && text.charCodeAt(0) <= 57 && text[colon + 1] === '6') {
        const bytes = Uint8Array.fromBase64(text.slice(colon + 2));
        answerBytes(Number(text.slice(0, colon)), bytes.buffer);
      } else {
        handOver(text);
      }
    },
  });

  // The first message of every document names its token before any call can: the native side
  // learns which page load this document is (the empty call text is answered with nothing).
  handler.postMessage(messageHead()).then(() => {}, () => {});
})();
