using System;
using KxAgent.Native;

namespace KxAgent.Link
{
    /// <summary>
    /// A packet of kxlink.dll: a command id and typed values, read back in
    /// the order written, encoded exactly as kxagent.dll's packets. Narrow
    /// texts are written and read as UTF-8 (or as the bytes given), wide texts
    /// as the string's UTF-16 units, without loss.
    /// </summary>
    /// <remarks>
    /// <para>Results: failures throw <see cref="LinkException"/>; a reader
    /// that meets a value of another kind (<see cref="LinkResult.WrongKind"/>)
    /// or the end (<see cref="LinkResult.EndOfPacket"/>) consumes nothing, so
    /// <see cref="NextKind"/> tells beforehand what comes.</para>
    /// <para>Threads: any, one thread at a time per packet. A packet of the
    /// caller's that is not disposed is freed by the garbage collector. The
    /// packets of a <see cref="Message"/> belong to kxlink.dll and live only
    /// while the receiver runs; <see cref="CopyFrom"/> keeps one.</para>
    /// </remarks>
    public sealed class LinkPacket : IDisposable
    {
        /// <summary>The command id of a new or cleared packet: 0xDEADBEEF.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public const int InvalidCommand = unchecked((int)0xDEADBEEF);

        internal readonly LinkPacketHandle Handle;

        /// <summary>A new packet: command <see cref="InvalidCommand"/>, no values.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public LinkPacket()
        {
            Results.Check(LinkImports.KxLinkPacketCreate(out Handle), "KxLinkPacketCreate");
        }

        /// <summary>A new packet with the command id and no values.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public LinkPacket(int command) : this()
        {
            Command = command;
        }

        LinkPacket(LinkPacketHandle view)
        {
            Handle = view;
        }

        internal static LinkPacket View(IntPtr packet)
        {
            return packet == IntPtr.Zero ? null : new LinkPacket(LinkPacketHandle.View(packet));
        }

        /// <summary>The command id.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public int Command
        {
            get
            {
                int command;
                Results.Check(LinkImports.KxLinkPacketGetCommand(Handle, out command), "KxLinkPacketGetCommand");
                return command;
            }
            set { Results.Check(LinkImports.KxLinkPacketSetCommand(Handle, value), "KxLinkPacketSetCommand"); }
        }

        /// <summary>Back to a new packet's state: <see cref="InvalidCommand"/>, no values.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public void Clear()
        {
            Results.Check(LinkImports.KxLinkPacketClear(Handle), "KxLinkPacketClear");
        }

        /// <summary>Appends a 32-bit value.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public void WriteInt32(int value)
        {
            Results.Check(LinkImports.KxLinkPacketWriteInt32(Handle, value), "KxLinkPacketWriteInt32");
        }

        /// <summary>Appends a 64-bit value.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public void WriteInt64(long value)
        {
            Results.Check(LinkImports.KxLinkPacketWriteInt64(Handle, value), "KxLinkPacketWriteInt64");
        }

        /// <summary>Appends a narrow text: the string's UTF-8 bytes (null: "").</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public void WriteText(string text)
        {
            WriteText(NarrowText.Encode(text));
        }

        /// <summary>Appends a narrow text of the bytes given, all of them (null: "").</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public void WriteText(byte[] bytes)
        {
            byte[] given = bytes ?? new byte[0];
            Results.Check(LinkImports.KxLinkPacketWriteText(Handle, given, (UIntPtr)given.Length),
                          "KxLinkPacketWriteText");
        }

        /// <summary>Appends a wide text: the string's UTF-16 units as they are (null: "").</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public void WriteWide(string text)
        {
            string units = text ?? "";
            Results.Check(LinkImports.KxLinkPacketWriteWideUtf16(Handle, units, (UIntPtr)units.Length),
                          "KxLinkPacketWriteWideUtf16");
        }

        /// <summary>Appends a value without payload, as no game writes: a test of a receiver.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public void WriteEmpty()
        {
            Results.Check(LinkImports.KxLinkPacketWriteEmpty(Handle), "KxLinkPacketWriteEmpty");
        }

        /// <summary>
        /// Replaces this packet's command and values with those of
        /// <paramref name="source"/>, byte for byte, and reads from the first
        /// value again: keeps a received packet, answers a request with itself,
        /// passes a packet on.
        /// </summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public void CopyFrom(LinkPacket source)
        {
            if (source == null)
            {
                throw new ArgumentNullException("source");
            }
            Results.Check(LinkImports.KxLinkPacketCopy(Handle, source.Handle), "KxLinkPacketCopy");
        }

        /// <summary>Takes the next value, a 32-bit value.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public int ReadInt32()
        {
            int value;
            Results.Check(LinkImports.KxLinkPacketReadInt32(Handle, out value), "KxLinkPacketReadInt32");
            return value;
        }

        /// <summary>Takes the next value, a 64-bit value.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public long ReadInt64()
        {
            long value;
            Results.Check(LinkImports.KxLinkPacketReadInt64(Handle, out value), "KxLinkPacketReadInt64");
            return value;
        }

        /// <summary>Takes the next value, a narrow text, decoded as UTF-8.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public string ReadText()
        {
            return NarrowText.Decode(ReadTextBytes());
        }

        /// <summary>
        /// Takes the next value, a narrow text, as its bytes (a 0 byte among them included).
        /// </summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public byte[] ReadTextBytes()
        {
            return Results.Bytes((byte[] buffer, UIntPtr size, out UIntPtr needed) =>
                                     LinkImports.KxLinkPacketReadText(Handle, buffer, size, out needed),
                                 "KxLinkPacketReadText");
        }

        /// <summary>Takes the next value, a wide text, as its UTF-16 units.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public string ReadWide()
        {
            return Results.Units((char[] buffer, UIntPtr size, out UIntPtr needed) =>
                                     LinkImports.KxLinkPacketReadWideUtf16(Handle, buffer, size, out needed),
                                 "KxLinkPacketReadWideUtf16");
        }

        /// <summary>The kind of the next value, without taking it; null after the last.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public ValueKind? NextKind
        {
            get
            {
                int kind;
                int result = LinkImports.KxLinkPacketNextKind(Handle, out kind);
                if (result == (int)LinkResult.EndOfPacket)
                {
                    return null;
                }
                Results.Check(result, "KxLinkPacketNextKind");
                return (ValueKind)kind;
            }
        }

        /// <summary>
        /// Takes the next value whatever its kind; <see cref="LinkResult.EndOfPacket"/> after the
        /// last.
        /// </summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public void Skip()
        {
            Results.Check(LinkImports.KxLinkPacketSkip(Handle), "KxLinkPacketSkip");
        }

        /// <summary>Reading starts again at the first value.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public void Rewind()
        {
            Results.Check(LinkImports.KxLinkPacketRewind(Handle), "KxLinkPacketRewind");
        }

        /// <summary>
        /// The read position: a byte offset into the encoded values. Once
        /// reading meets the end, a position short of <see cref="Length"/>
        /// means that the rest does not decode (a damaged packet).
        /// </summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public long Position
        {
            get { return (long)Place().Item1; }
        }

        /// <summary>The size of the encoded values in bytes.</summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public long Length
        {
            get { return (long)Place().Item2; }
        }

        Tuple<ulong, ulong> Place()
        {
            UIntPtr offset, size;
            Results.Check(LinkImports.KxLinkPacketPosition(Handle, out offset, out size), "KxLinkPacketPosition");
            return Tuple.Create(offset.ToUInt64(), size.ToUInt64());
        }

        /// <summary>
        /// Frees a packet of the caller's; later calls throw
        /// <see cref="ObjectDisposedException"/>. A packet of a
        /// <see cref="Message"/> is kxlink.dll's and is not freed.
        /// </summary>
        /// <remarks>Threads: any thread, one at a time per packet.</remarks>
        public void Dispose()
        {
            Handle.Dispose();
        }

        // A view ends with its receiver: later calls throw ObjectDisposedException.
        internal void EndView()
        {
            Handle.SetHandleAsInvalid();
        }
    }
}
