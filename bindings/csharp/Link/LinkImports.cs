// kxlink.dll's functions as the classes of this namespace call them: by
// name, with the platform's standard calling convention (stdcall on x86, the
// one convention of x64); handles as SafeHandles, so that none is freed
// during a call; size_t as UIntPtr; NUL-terminated texts (names, keys) as
// byte arrays that NarrowText ends with a NUL; UTF-16 texts as strings and
// char arrays, passed without conversion. The UTF-8 forms of the wide-text
// functions are not bound: a .NET string is UTF-16 already.
using System;
using System.Runtime.InteropServices;

namespace KxAgent.Native
{
    [UnmanagedFunctionPointer(CallingConvention.Winapi)]
    internal delegate void NativeReceiver(IntPtr context, IntPtr message);

    [StructLayout(LayoutKind.Sequential)]
    internal struct NativeMessage
    {
        internal int Kind;
        internal int SenderNode;
        internal IntPtr SenderName;
        internal UIntPtr SenderNameLength;
        internal IntPtr Packet;
        internal IntPtr Reply;
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct NativeAgentInfo
    {
        internal int Alive;
        internal uint ProcessId;
        internal int Node;
    }

    internal static class LinkImports
    {
        const string Dll = "kxlink.dll";
        const CallingConvention Convention = CallingConvention.Winapi;

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern IntPtr KxLinkResultText(int result);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern IntPtr KxLinkVersion();

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkRoleName(int role, byte[] suffix, byte[] buffer, UIntPtr size,
                                                  out UIntPtr needed);

        // ---- Packets ----

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkPacketCreate(out LinkPacketHandle packet);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkPacketDestroy(IntPtr packet);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkPacketClear(LinkPacketHandle packet);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkPacketSetCommand(LinkPacketHandle packet, int command);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkPacketGetCommand(LinkPacketHandle packet, out int command);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkPacketWriteInt32(LinkPacketHandle packet, int value);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkPacketWriteInt64(LinkPacketHandle packet, long value);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkPacketWriteText(LinkPacketHandle packet, byte[] bytes, UIntPtr length);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true, CharSet = CharSet.Unicode)]
        internal static extern int KxLinkPacketWriteWideUtf16(LinkPacketHandle packet,
                                                              [MarshalAs(UnmanagedType.LPWStr)] string units,
                                                              UIntPtr count);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkPacketWriteEmpty(LinkPacketHandle packet);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkPacketCopy(LinkPacketHandle destination, LinkPacketHandle source);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkPacketReadInt32(LinkPacketHandle packet, out int value);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkPacketReadInt64(LinkPacketHandle packet, out long value);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkPacketReadText(LinkPacketHandle packet, byte[] buffer, UIntPtr size,
                                                        out UIntPtr needed);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true, CharSet = CharSet.Unicode)]
        internal static extern int KxLinkPacketReadWideUtf16(LinkPacketHandle packet, char[] buffer, UIntPtr size,
                                                             out UIntPtr needed);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkPacketNextKind(LinkPacketHandle packet, out int kind);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkPacketRewind(LinkPacketHandle packet);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkPacketSkip(LinkPacketHandle packet);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkPacketPosition(LinkPacketHandle packet, out UIntPtr offset, out UIntPtr size);

        // ---- Agents ----

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkOpen(byte[] agentName, byte[] regionName, NativeReceiver receiver,
                                              IntPtr context, out LinkAgentHandle agent);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkOpenRole(int role, byte[] suffix, byte[] regionName, NativeReceiver receiver,
                                                  IntPtr context, out LinkAgentHandle agent);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkClose(IntPtr agent);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkName(LinkAgentHandle agent, byte[] buffer, UIntPtr size, out UIntPtr needed);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkPump(LinkAgentHandle agent, uint waitMilliseconds, out uint dispatched);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkPost(LinkAgentHandle agent, byte[] peer, LinkPacketHandle packet);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkRequest(LinkAgentHandle agent, byte[] peer, LinkPacketHandle request,
                                                 LinkPacketHandle reply, uint timeoutMilliseconds);

        // ---- Lists ----

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkListAgents(LinkAgentHandle agent, out LinkListHandle list);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkChangeCount(LinkAgentHandle agent, out ulong count);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkListCount(LinkListHandle list, out UIntPtr count);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkListName(LinkListHandle list, UIntPtr index, byte[] buffer, UIntPtr size,
                                                  out UIntPtr needed);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkListAgentInfo(LinkListHandle list, UIntPtr index, out NativeAgentInfo info);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkListExecutable(LinkListHandle list, UIntPtr index, byte[] buffer,
                                                        UIntPtr size, out UIntPtr needed);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkListQueued(LinkListHandle list, UIntPtr index, out UIntPtr count);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkListFree(IntPtr list);

        // ---- The shared store ----

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkStoreSetInt32(LinkAgentHandle agent, byte[] key, int value);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkStoreSetInt64(LinkAgentHandle agent, byte[] key, long value);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkStoreSetText(LinkAgentHandle agent, byte[] key, byte[] bytes, UIntPtr length);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true, CharSet = CharSet.Unicode)]
        internal static extern int KxLinkStoreSetWideUtf16(LinkAgentHandle agent, byte[] key,
                                                           [MarshalAs(UnmanagedType.LPWStr)] string units,
                                                           UIntPtr count);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkStoreGetInt32(LinkAgentHandle agent, byte[] key, out int value);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkStoreGetInt64(LinkAgentHandle agent, byte[] key, out long value);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkStoreGetText(LinkAgentHandle agent, byte[] key, byte[] buffer, UIntPtr size,
                                                      out UIntPtr needed);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true, CharSet = CharSet.Unicode)]
        internal static extern int KxLinkStoreGetWideUtf16(LinkAgentHandle agent, byte[] key, char[] buffer,
                                                           UIntPtr size, out UIntPtr needed);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkStoreKind(LinkAgentHandle agent, byte[] key, out int kind);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkStoreExists(LinkAgentHandle agent, byte[] key, out int exists);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkStoreRemove(LinkAgentHandle agent, byte[] key);

        [DllImport(Dll, CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int KxLinkStoreListKeys(LinkAgentHandle agent, byte[] prefix, out LinkListHandle list);
    }
}
