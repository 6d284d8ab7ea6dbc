// kxagent.dll for C#: every one of its 41 functions, bound by ordinal.
//
// Target runtimes: .NET Framework 4.7.2 and later, and .NET 6 and later
// (also .NET Core 3.1), on Windows x64. The process must be 64-bit: build
// for x64, or AnyCPU without "Prefer 32-bit". Add this file to the project;
// kxagent.dll goes beside the executable.
//
// The rules the declarations follow (include/kxagent.h documents each
// function, share/doc/kxagent/docs/calling.md the texts and threads):
// - Every import names its ordinal (EntryPoint = "#N"): the DLL exports no
//   names.
// - Booleans are one byte: every bool result and argument is marshalled as
//   UnmanagedType.U1, never as the four-byte default.
// - Text results belong to the library: the import returns IntPtr (the
//   *Pointer functions) and the wrapper of the same name without "Pointer"
//   copies the text, in the ANSI code page, before the same thread calls the
//   same function again.
// - Texts given are ANSI (CharSet.Ansi), except LauncherStart's parameters,
//   which are UTF-8.
// - A packet is an IntPtr made by PacketCreate and freed by PacketDestroy.
using System;
using System.Runtime.InteropServices;

namespace KxAgent
{
    public static class Kx
    {
        public const string Dll = "kxagent.dll";

        // The command id of a new or emptied packet (0xDEADBEEF).
        public const int InvalidCommand = unchecked((int)0xDEADBEEF);

        // The window message of a wake: another start of this game tried to
        // connect under its name. Bring the main window to the front.
        public const int WmAgentWake = 1046;

        // ---- Agent connection and inbox ----

        [DllImport(Dll, EntryPoint = "#1", ExactSpelling = true)]
        public static extern int AgentConnectByProcessId();

        [DllImport(Dll, EntryPoint = "#2", ExactSpelling = true, CharSet = CharSet.Ansi)]
        public static extern int AgentConnectByString(string suffix);

        [DllImport(Dll, EntryPoint = "#3", ExactSpelling = true)]
        public static extern int AgentConnectByQuad(uint a, uint b, uint c, uint d);

        [DllImport(Dll, EntryPoint = "#4", ExactSpelling = true)]
        public static extern void AgentDisconnect();

        [DllImport(Dll, EntryPoint = "#5", ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool AgentIsConnected();

        [DllImport(Dll, EntryPoint = "#10", ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool AgentPopMessage(IntPtr destination);

        [DllImport(Dll, EntryPoint = "#49", ExactSpelling = true)]
        public static extern IntPtr AgentGetNamePointer();
        public static string AgentGetName() { return Text(AgentGetNamePointer()); }

        // ---- Peer operations ----

        [DllImport(Dll, EntryPoint = "#6", ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool AgentPostToIm(IntPtr packet);

        [DllImport(Dll, EntryPoint = "#7", ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool AgentPostToLauncher(IntPtr packet);

        [DllImport(Dll, EntryPoint = "#8", ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool AgentSendToIm(IntPtr request, IntPtr reply);

        [DllImport(Dll, EntryPoint = "#9", ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool AgentSendToLauncher(IntPtr request, IntPtr reply);

        [DllImport(Dll, EntryPoint = "#45", ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool AgentIsImAlive();

        [DllImport(Dll, EntryPoint = "#46", ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool AgentIsLauncherAlive();

        // ---- Packets ----

        [DllImport(Dll, EntryPoint = "#11", ExactSpelling = true)]
        public static extern IntPtr PacketCreate();

        [DllImport(Dll, EntryPoint = "#12", ExactSpelling = true)]
        public static extern void PacketDestroy(IntPtr packet);

        [DllImport(Dll, EntryPoint = "#13", ExactSpelling = true)]
        public static extern void PacketSetCommand(IntPtr packet, int command);

        [DllImport(Dll, EntryPoint = "#14", ExactSpelling = true)]
        public static extern int PacketGetCommand(IntPtr packet);

        [DllImport(Dll, EntryPoint = "#15", ExactSpelling = true)]
        public static extern void PacketWriteInt32(IntPtr packet, int value);

        [DllImport(Dll, EntryPoint = "#17", ExactSpelling = true)]
        public static extern void PacketWriteInt64(IntPtr packet, long value);

        [DllImport(Dll, EntryPoint = "#19", ExactSpelling = true, CharSet = CharSet.Ansi)]
        public static extern void PacketWriteString(IntPtr packet, string text);

        [DllImport(Dll, EntryPoint = "#20", ExactSpelling = true, CharSet = CharSet.Ansi)]
        public static extern void PacketWriteWideString(IntPtr packet, string text);

        [DllImport(Dll, EntryPoint = "#21", ExactSpelling = true)]
        public static extern int PacketReadInt32(IntPtr packet);

        [DllImport(Dll, EntryPoint = "#23", ExactSpelling = true)]
        public static extern long PacketReadInt64(IntPtr packet);

        // Points into the packet: valid until the packet's values change.
        [DllImport(Dll, EntryPoint = "#25", ExactSpelling = true)]
        public static extern IntPtr PacketReadStringPointer(IntPtr packet);
        public static string PacketReadString(IntPtr packet) { return Text(PacketReadStringPointer(packet)); }

        [DllImport(Dll, EntryPoint = "#26", ExactSpelling = true)]
        public static extern IntPtr PacketReadWideStringPointer(IntPtr packet);
        public static string PacketReadWideString(IntPtr packet) { return Text(PacketReadWideStringPointer(packet)); }

        // ---- Shared values ----

        [DllImport(Dll, EntryPoint = "#27", ExactSpelling = true, CharSet = CharSet.Ansi)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool SharedValueExists(string key);

        [DllImport(Dll, EntryPoint = "#28", ExactSpelling = true, CharSet = CharSet.Ansi)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool SharedValueRemove(string key);

        [DllImport(Dll, EntryPoint = "#29", ExactSpelling = true, CharSet = CharSet.Ansi)]
        public static extern void SharedValueSetInt32(string key, int value);

        [DllImport(Dll, EntryPoint = "#31", ExactSpelling = true, CharSet = CharSet.Ansi)]
        public static extern void SharedValueSetInt64(string key, long value);

        [DllImport(Dll, EntryPoint = "#33", ExactSpelling = true, CharSet = CharSet.Ansi)]
        public static extern void SharedValueSetString(string key, string value);

        [DllImport(Dll, EntryPoint = "#34", ExactSpelling = true, CharSet = CharSet.Ansi)]
        public static extern void SharedValueSetWideString(string key, string value);

        [DllImport(Dll, EntryPoint = "#35", ExactSpelling = true, CharSet = CharSet.Ansi)]
        public static extern int SharedValueGetInt32(string key);

        [DllImport(Dll, EntryPoint = "#37", ExactSpelling = true, CharSet = CharSet.Ansi)]
        public static extern long SharedValueGetInt64(string key);

        [DllImport(Dll, EntryPoint = "#39", ExactSpelling = true, CharSet = CharSet.Ansi)]
        public static extern IntPtr SharedValueGetStringPointer(string key);
        public static string SharedValueGetString(string key) { return Text(SharedValueGetStringPointer(key)); }

        [DllImport(Dll, EntryPoint = "#40", ExactSpelling = true, CharSet = CharSet.Ansi)]
        public static extern IntPtr SharedValueGetWideStringPointer(string key);
        public static string SharedValueGetWideString(string key) { return Text(SharedValueGetWideStringPointer(key)); }

        // ---- Launcher ----

        [DllImport(Dll, EntryPoint = "#41", ExactSpelling = true)]
        public static extern IntPtr LauncherGetExePathPointer();
        public static string LauncherGetExePath() { return Text(LauncherGetExePathPointer()); }

        [DllImport(Dll, EntryPoint = "#42", ExactSpelling = true)]
        public static extern IntPtr LauncherGetInstallDirPointer();
        public static string LauncherGetInstallDir() { return Text(LauncherGetInstallDirPointer()); }

        [DllImport(Dll, EntryPoint = "#43", ExactSpelling = true)]
        public static extern IntPtr LauncherGetImExePathPointer();
        public static string LauncherGetImExePath() { return Text(LauncherGetImExePathPointer()); }

        [DllImport(Dll, EntryPoint = "#44", ExactSpelling = true)]
        public static extern IntPtr LauncherGetBinDirPointer();
        public static string LauncherGetBinDir() { return Text(LauncherGetBinDirPointer()); }

        [DllImport(Dll, EntryPoint = "#47", ExactSpelling = true, CharSet = CharSet.Ansi)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool LauncherStart([MarshalAs(UnmanagedType.LPUTF8Str)] string parameters,
                                                string text);

        // ---- Message pump ----

        [DllImport(Dll, EntryPoint = "#48", ExactSpelling = true)]
        [return: MarshalAs(UnmanagedType.U1)]
        public static extern bool AgentPumpMessage();

        // A library-owned text as a string in the ANSI code page; "" for null.
        static string Text(IntPtr text)
        {
            return Marshal.PtrToStringAnsi(text) ?? "";
        }
    }
}
