using System;

namespace KxAgent.Native
{
    internal delegate int ByteSource(byte[] buffer, UIntPtr size, out UIntPtr needed);
    internal delegate int UnitSource(char[] buffer, UIntPtr size, out UIntPtr needed);

    // kxlink.dll's results turned into exceptions, and its texts read into
    // buffers of the size they need.
    internal static class Results
    {
        const int BufferTooSmall = 3;
        // Enough for every name and most values, so that one call suffices.
        const int FirstSize = 256;

        internal static void Check(int result, string operation)
        {
            if (result != 0)
            {
                throw new Link.LinkException((Link.LinkResult)result, operation);
            }
        }

        // The text's bytes without their terminator; the result of the last
        // call, which consumed the text only when it is 0.
        internal static int ReadBytes(ByteSource source, out byte[] bytes)
        {
            byte[] buffer = new byte[FirstSize];
            UIntPtr needed;
            int result = source(buffer, (UIntPtr)buffer.Length, out needed);
            if (result == BufferTooSmall)
            {
                buffer = new byte[checked((int)needed.ToUInt64())];
                result = source(buffer, (UIntPtr)buffer.Length, out needed);
            }
            bytes = null;
            if (result == 0)
            {
                bytes = new byte[(int)needed.ToUInt64() - 1];
                Buffer.BlockCopy(buffer, 0, bytes, 0, bytes.Length);
            }
            return result;
        }

        internal static int ReadUnits(UnitSource source, out string text)
        {
            char[] buffer = new char[FirstSize];
            UIntPtr needed;
            int result = source(buffer, (UIntPtr)buffer.Length, out needed);
            if (result == BufferTooSmall)
            {
                buffer = new char[checked((int)needed.ToUInt64())];
                result = source(buffer, (UIntPtr)buffer.Length, out needed);
            }
            text = result == 0 ? new string(buffer, 0, (int)needed.ToUInt64() - 1) : null;
            return result;
        }

        internal static byte[] Bytes(ByteSource source, string operation)
        {
            byte[] bytes;
            Check(ReadBytes(source, out bytes), operation);
            return bytes;
        }

        internal static string Utf8(ByteSource source, string operation)
        {
            return NarrowText.Decode(Bytes(source, operation));
        }

        internal static string Units(UnitSource source, string operation)
        {
            string text;
            Check(ReadUnits(source, out text), operation);
            return text;
        }
    }
}
