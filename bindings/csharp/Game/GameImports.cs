// kxagent.dll's functions as the classes of this namespace call them: by
// ordinal, with the platform's standard calling convention (stdcall on x86,
// the one convention of x64), packets as SafeHandles so that a packet cannot
// be freed during a call, one-byte booleans, and narrow texts as
// NUL-terminated byte arrays (NarrowText makes them), so that their bytes
// reach the DLL as given. Wide texts go in the ANSI code page, which is what
// the DLL converts from; an unmappable character becomes '?' rather than a
// look-alike (no best-fit mapping). Text results are pointers that the
// callers copy at once.
using System;
using System.Runtime.InteropServices;

namespace KxAgent.Native
{
    internal static class GameImports
    {
        const string Dll = "kxagent.dll";
        const CallingConvention Convention = CallingConvention.Winapi;

        [DllImport(Dll, EntryPoint = "#1", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int AgentConnectByProcessId();

        [DllImport(Dll, EntryPoint = "#2", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int AgentConnectByString(byte[] suffix);

        [DllImport(Dll, EntryPoint = "#3", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int AgentConnectByQuad(uint a, uint b, uint c, uint d);

        [DllImport(Dll, EntryPoint = "#4", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern void AgentDisconnect();

        [DllImport(Dll, EntryPoint = "#5", CallingConvention = Convention, ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        internal static extern bool AgentIsConnected();

        [DllImport(Dll, EntryPoint = "#6", CallingConvention = Convention, ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        internal static extern bool AgentPostToIm(PacketHandle packet);

        [DllImport(Dll, EntryPoint = "#7", CallingConvention = Convention, ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        internal static extern bool AgentPostToLauncher(PacketHandle packet);

        [DllImport(Dll, EntryPoint = "#8", CallingConvention = Convention, ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        internal static extern bool AgentSendToIm(PacketHandle request, PacketHandle reply);

        [DllImport(Dll, EntryPoint = "#9", CallingConvention = Convention, ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        internal static extern bool AgentSendToLauncher(PacketHandle request, PacketHandle reply);

        [DllImport(Dll, EntryPoint = "#10", CallingConvention = Convention, ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        internal static extern bool AgentPopMessage(PacketHandle destination);

        [DllImport(Dll, EntryPoint = "#11", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern PacketHandle PacketCreate();

        [DllImport(Dll, EntryPoint = "#12", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern void PacketDestroy(IntPtr packet);

        [DllImport(Dll, EntryPoint = "#13", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern void PacketSetCommand(PacketHandle packet, int command);

        [DllImport(Dll, EntryPoint = "#14", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int PacketGetCommand(PacketHandle packet);

        [DllImport(Dll, EntryPoint = "#15", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern void PacketWriteInt32(PacketHandle packet, int value);

        [DllImport(Dll, EntryPoint = "#17", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern void PacketWriteInt64(PacketHandle packet, long value);

        [DllImport(Dll, EntryPoint = "#19", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern void PacketWriteString(PacketHandle packet, byte[] text);

        [DllImport(Dll, EntryPoint = "#20", CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false)]
        internal static extern void PacketWriteWideString(PacketHandle packet, string text);

        [DllImport(Dll, EntryPoint = "#21", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int PacketReadInt32(PacketHandle packet);

        [DllImport(Dll, EntryPoint = "#23", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern long PacketReadInt64(PacketHandle packet);

        [DllImport(Dll, EntryPoint = "#25", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern IntPtr PacketReadString(PacketHandle packet);

        [DllImport(Dll, EntryPoint = "#26", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern IntPtr PacketReadWideString(PacketHandle packet);

        [DllImport(Dll, EntryPoint = "#27", CallingConvention = Convention, ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        internal static extern bool SharedValueExists(byte[] key);

        [DllImport(Dll, EntryPoint = "#28", CallingConvention = Convention, ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        internal static extern bool SharedValueRemove(byte[] key);

        [DllImport(Dll, EntryPoint = "#29", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern void SharedValueSetInt32(byte[] key, int value);

        [DllImport(Dll, EntryPoint = "#31", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern void SharedValueSetInt64(byte[] key, long value);

        [DllImport(Dll, EntryPoint = "#33", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern void SharedValueSetString(byte[] key, byte[] value);

        [DllImport(Dll, EntryPoint = "#34", CallingConvention = Convention, ExactSpelling = true,
                   CharSet = CharSet.Ansi, BestFitMapping = false)]
        internal static extern void SharedValueSetWideString(byte[] key, string value);

        [DllImport(Dll, EntryPoint = "#35", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern int SharedValueGetInt32(byte[] key);

        [DllImport(Dll, EntryPoint = "#37", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern long SharedValueGetInt64(byte[] key);

        [DllImport(Dll, EntryPoint = "#39", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern IntPtr SharedValueGetString(byte[] key);

        [DllImport(Dll, EntryPoint = "#40", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern IntPtr SharedValueGetWideString(byte[] key);

        [DllImport(Dll, EntryPoint = "#41", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern IntPtr LauncherGetExePath();

        [DllImport(Dll, EntryPoint = "#42", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern IntPtr LauncherGetInstallDir();

        [DllImport(Dll, EntryPoint = "#43", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern IntPtr LauncherGetImExePath();

        [DllImport(Dll, EntryPoint = "#44", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern IntPtr LauncherGetBinDir();

        [DllImport(Dll, EntryPoint = "#45", CallingConvention = Convention, ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        internal static extern bool AgentIsImAlive();

        [DllImport(Dll, EntryPoint = "#46", CallingConvention = Convention, ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        internal static extern bool AgentIsLauncherAlive();

        [DllImport(Dll, EntryPoint = "#47", CallingConvention = Convention, ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        internal static extern bool LauncherStart(byte[] parameters, byte[] text);

        [DllImport(Dll, EntryPoint = "#48", CallingConvention = Convention, ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        internal static extern bool AgentPumpMessage();

        [DllImport(Dll, EntryPoint = "#49", CallingConvention = Convention, ExactSpelling = true)]
        internal static extern IntPtr AgentGetName();
    }
}
