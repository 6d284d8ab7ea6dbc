using System;

namespace KxAgent.Native
{
    // A function of kxlink.dll that writes a text into the caller's buffer.
    internal delegate int BufferSource<T>(T[] buffer, UIntPtr size, out UIntPtr needed);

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

        // The text's elements without their terminator; the result of the
        // last call, which consumed the text only when it is 0.
        internal static int Read<T>(BufferSource<T> source, out T[] text)
        {
            T[] buffer = new T[FirstSize];
            UIntPtr needed;
            int result = source(buffer, (UIntPtr)buffer.Length, out needed);
            if (result == BufferTooSmall)
            {
                buffer = new T[checked((int)needed.ToUInt64())];
                result = source(buffer, (UIntPtr)buffer.Length, out needed);
            }
            text = null;
            if (result == 0)
            {
                text = new T[(int)needed.ToUInt64() - 1];
                Array.Copy(buffer, text, text.Length);
            }
            return result;
        }

        internal static int ReadUnits(BufferSource<char> source, out string text)
        {
            char[] units;
            int result = Read(source, out units);
            text = units == null ? null : new string(units);
            return result;
        }

        internal static byte[] Bytes(BufferSource<byte> source, string operation)
        {
            byte[] bytes;
            Check(Read(source, out bytes), operation);
            return bytes;
        }

        internal static string Utf8(BufferSource<byte> source, string operation)
        {
            return NarrowText.Decode(Bytes(source, operation));
        }

        internal static string Units(BufferSource<char> source, string operation)
        {
            string text;
            Check(ReadUnits(source, out text), operation);
            return text;
        }
    }
}
