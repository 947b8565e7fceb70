// The global API object: promise-based namespaces over the bridge object's public members
// (invoke, transformCallback, unregisterCallback, convertFileSrc, metadata, plugins). Every
// function ends in one `invoke` with a fixed command key; none handles errors of its own, so a
// refused or failed command rejects with the command's error value unchanged.
//
// The script is one function scope joined at build time from the files of this folder, in the
// order src/bridge/CMakeLists.txt lists them: this file opens the scope and holds what every
// namespace uses, one file per namespace follows, and api_object.js closes the scope.
(() => {
  'use strict';
  const bridgeName = __LUMEX_NAME_BRIDGE_GLOBAL__;
  const apiName = __LUMEX_NAME_API_GLOBAL__;
  const bridge = window[bridgeName];
  if (!bridge || Object.prototype.hasOwnProperty.call(window, apiName)) return;

  const SERIALIZE_TO_IPC_FN = __LUMEX_NAME_TO_IPC_KEY__;
  const CHANNEL_PREFIX = __LUMEX_NAME_CHANNEL_PREFIX__;
  const LOCAL_CREATED = 'native://created';
  const LOCAL_ERROR = 'native://error';

  const invoke = (cmd, args = {}, options) => bridge.invoke(cmd, args, options);
  // "setTitle" -> "set_title"
  const snake = (name) => name.replace(/[A-Z]/g, (letter) => `_${letter.toLowerCase()}`);
  const freeze = Object.freeze;
