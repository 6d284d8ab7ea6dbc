using System;
using KxAgent.Native;

namespace KxAgent
{
    /// <summary>
    /// A packet of kxagent.dll: a command id and typed values, read back in
    /// the order written. Narrow texts are written and read as UTF-8 (or as
    /// the bytes given); wide texts pass through the process's ANSI code page,
    /// as kxagent.dll takes and gives them, so characters that code page lacks
    /// are lost (use kxlink.dll's <see cref="Link.LinkPacket"/> for the whole
    /// of Unicode).
    /// </summary>
    /// <remarks>
    /// Threads: any, one thread at a time per packet. A packet that is not
    /// disposed is freed by the garbage collector.
    /// </remarks>
    public sealed class Packet : IDisposable
    {
        /// <summary>The command id of a new or emptied packet: 0xDEADBEEF.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public const int InvalidCommand = unchecked((int)0xDEADBEEF);

        internal readonly PacketHandle Handle;

        /// <summary>A new packet: command <see cref="InvalidCommand"/>, no values.</summary>
        /// <exception cref="OutOfMemoryException">kxagent.dll has no memory for it.</exception>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public Packet()
        {
            Handle = GameImports.PacketCreate();
            if (Handle.IsInvalid)
            {
                throw new OutOfMemoryException("kxagent.dll could not make a packet");
            }
        }

        /// <summary>A new packet with the command id and no values.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public Packet(int command) : this()
        {
            Command = command;
        }

        /// <summary>The command id.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public int Command
        {
            get { return GameImports.PacketGetCommand(Handle); }
            set { GameImports.PacketSetCommand(Handle, value); }
        }

        /// <summary>Appends a 32-bit value.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public void WriteInt32(int value)
        {
            GameImports.PacketWriteInt32(Handle, value);
        }

        /// <summary>Appends a 64-bit value.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public void WriteInt64(long value)
        {
            GameImports.PacketWriteInt64(Handle, value);
        }

        /// <summary>Appends a narrow text: the UTF-8 bytes of the string (null: "").</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public void WriteString(string text)
        {
            GameImports.PacketWriteString(Handle, NarrowText.Terminated(text));
        }

        /// <summary>Appends a narrow text of the bytes given, up to the first 0 byte.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public void WriteString(byte[] bytes)
        {
            GameImports.PacketWriteString(Handle, NarrowText.Terminated(bytes));
        }

        /// <summary>
        /// Appends a wide text: the string goes to kxagent.dll in the ANSI
        /// code page (a character it lacks becomes '?'), which stores it as UTF-16.
        /// </summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public void WriteWideString(string text)
        {
            GameImports.PacketWriteWideString(Handle, text);
        }

        /// <summary>The next value if it is a 32-bit value, else 0 and nothing is consumed.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public int ReadInt32()
        {
            return GameImports.PacketReadInt32(Handle);
        }

        /// <summary>The next value if it is a 64-bit value, else 0 and nothing is consumed.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public long ReadInt64()
        {
            return GameImports.PacketReadInt64(Handle);
        }

        /// <summary>
        /// Consumes the next value of any kind and returns its text, decoded
        /// as UTF-8, when it is a narrow text; else "". At the end: "", nothing consumed.
        /// </summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public string ReadString()
        {
            return NarrowText.Decode(ReadStringBytes());
        }

        /// <summary>As <see cref="ReadString"/>, the text's bytes up to its first 0 byte.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public byte[] ReadStringBytes()
        {
            return NarrowText.BytesAt(GameImports.PacketReadString(Handle));
        }

        /// <summary>
        /// Consumes the next value of any kind and returns its text when it is
        /// a wide text, converted by kxagent.dll to the ANSI code page
        /// (characters it lacks become spaces); else "".
        /// </summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public string ReadWideString()
        {
            return NarrowText.AnsiAt(GameImports.PacketReadWideString(Handle));
        }

        /// <summary>Frees the packet; later calls throw <see cref="ObjectDisposedException"/>.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public void Dispose()
        {
            Handle.Dispose();
        }
    }
}
