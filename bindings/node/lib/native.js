'use strict';
// The raw imports of kxlink.dll through koffi: one declaration per export,
// in the platform's standard calling convention (__stdcall on x86, the only
// convention on x64), and the DLL of the process's architecture from this
// package's bin/ folder.
const path = require('path');
const koffi = require('koffi');

const FOLDERS = { x64: 'x64', ia32: 'x86' };

function dllPath() {
  if (process.platform !== 'win32') {
    throw new Error(`kxlink runs on Windows only, not on ${process.platform}`);
  }
  const folder = FOLDERS[process.arch];
  if (!folder) {
    throw new Error(`kxlink has no DLL for the architecture ${process.arch} (x64 and ia32 only)`);
  }
  return path.join(__dirname, '..', 'bin', folder, 'kxlink.dll');
}

function load(file) {
  try {
    return koffi.load(file);
  } catch (error) {
    throw new Error(`kxlink.dll for ${process.arch} could not be loaded from ${file}: ${error.message}`);
  }
}

const Message = koffi.struct('KxLinkMessage', {
  kind: 'int32',
  senderNode: 'int32',
  senderName: 'const char *',
  senderNameLength: 'size_t',
  packet: 'void *',
  reply: 'void *',
});
const AgentInfo = koffi.struct('KxLinkAgentInfo', {
  alive: 'int32',
  processId: 'uint32',
  node: 'int32',
});
const Receiver = koffi.proto('void __stdcall KxLinkReceiver(void *context, void *message)');

// Each export as a C prototype; `int` is KxLinkResult, handles are void *,
// outputs are one-element arrays (koffi's _Out_).
const PROTOTYPES = [
  'const char *KxLinkResultText(int result)',
  'const char *KxLinkVersion()',
  'int KxLinkRoleName(int role, const char *suffix, void *buffer, size_t size, _Out_ size_t *needed)',
  'int KxLinkPacketCreate(_Out_ void **packet)',
  'int KxLinkPacketDestroy(void *packet)',
  'int KxLinkPacketClear(void *packet)',
  'int KxLinkPacketSetCommand(void *packet, int command)',
  'int KxLinkPacketGetCommand(void *packet, _Out_ int *command)',
  'int KxLinkPacketWriteInt32(void *packet, int value)',
  'int KxLinkPacketWriteInt64(void *packet, int64 value)',
  'int KxLinkPacketWriteText(void *packet, const void *bytes, size_t length)',
  'int KxLinkPacketWriteWideUtf16(void *packet, const void *units, size_t count)',
  'int KxLinkPacketWriteEmpty(void *packet)',
  'int KxLinkPacketReadInt32(void *packet, _Out_ int *value)',
  'int KxLinkPacketReadInt64(void *packet, _Out_ int64 *value)',
  'int KxLinkPacketReadText(void *packet, void *buffer, size_t size, _Out_ size_t *needed)',
  'int KxLinkPacketReadWideUtf16(void *packet, void *buffer, size_t size, _Out_ size_t *needed)',
  'int KxLinkPacketNextKind(void *packet, _Out_ int *kind)',
  'int KxLinkPacketSkip(void *packet)',
  'int KxLinkOpen(const char *agentName, const char *regionName, KxLinkReceiver *receiver, void *context, _Out_ void **agent)',
  'int KxLinkClose(void *agent)',
  'int KxLinkName(void *agent, void *buffer, size_t size, _Out_ size_t *needed)',
  'int KxLinkPump(void *agent, uint32 waitMilliseconds, _Out_ uint32 *dispatched)',
  'int KxLinkPost(void *agent, const char *peer, void *packet)',
  'int KxLinkRequest(void *agent, const char *peer, void *request, void *reply, uint32 timeoutMilliseconds)',
  'int KxLinkListAgents(void *agent, _Out_ void **list)',
  'int KxLinkChangeCount(void *agent, _Out_ uint64 *count)',
  'int KxLinkListCount(void *list, _Out_ size_t *count)',
  'int KxLinkListName(void *list, size_t index, void *buffer, size_t size, _Out_ size_t *needed)',
  'int KxLinkListAgentInfo(void *list, size_t index, _Out_ KxLinkAgentInfo *info)',
  'int KxLinkListExecutable(void *list, size_t index, void *buffer, size_t size, _Out_ size_t *needed)',
  'int KxLinkListQueued(void *list, size_t index, _Out_ size_t *count)',
  'int KxLinkListFree(void *list)',
  'int KxLinkStoreSetInt32(void *agent, const char *key, int value)',
  'int KxLinkStoreSetInt64(void *agent, const char *key, int64 value)',
  'int KxLinkStoreSetText(void *agent, const char *key, const void *bytes, size_t length)',
  'int KxLinkStoreSetWideUtf16(void *agent, const char *key, const void *units, size_t count)',
  'int KxLinkStoreGetInt32(void *agent, const char *key, _Out_ int *value)',
  'int KxLinkStoreGetInt64(void *agent, const char *key, _Out_ int64 *value)',
  'int KxLinkStoreGetText(void *agent, const char *key, void *buffer, size_t size, _Out_ size_t *needed)',
  'int KxLinkStoreGetWideUtf16(void *agent, const char *key, void *buffer, size_t size, _Out_ size_t *needed)',
  'int KxLinkStoreKind(void *agent, const char *key, _Out_ int *kind)',
  'int KxLinkStoreRemove(void *agent, const char *key)',
  'int KxLinkStoreListKeys(void *agent, const char *prefix, _Out_ void **list)',
];

// The name of a C prototype with the convention put in after its return
// type, which koffi's parser takes from there.
function declare(library, prototype) {
  const match = /^(.*?)\b(KxLink\w+)\((.*)\)$/.exec(prototype);
  return [match[2], library.func(`${match[1]}__stdcall ${match[2]}(${match[3]})`)];
}

let imports = null;

// The imports, loaded on first use so that requiring the package on another
// platform fails only when it is used.
function native() {
  if (!imports) {
    const library = load(dllPath());
    imports = Object.fromEntries(PROTOTYPES.map((prototype) => declare(library, prototype)));
  }
  return imports;
}

module.exports = { native, dllPath, koffi, Message, AgentInfo, Receiver };
