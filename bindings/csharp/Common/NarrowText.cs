// Texts that the DLLs take and give as bytes: agent names, store keys and
// narrow values. The binding carries a string as its UTF-8 bytes, so that
// every string round-trips and a C# agent on one DLL reads what a C# agent
// on the other wrote; the byte[] overloads of the public classes pass any
// other bytes.
using System;
using System.Runtime.InteropServices;
using System.Text;

namespace KxAgent.Native
{
    internal static class NarrowText
    {
        static readonly UTF8Encoding Utf8 = new UTF8Encoding(false, false);

        // The string's UTF-8 bytes and a terminating NUL; null stays null.
        internal static byte[] Terminated(string text)
        {
            if (text == null)
            {
                return null;
            }
            byte[] bytes = new byte[Utf8.GetByteCount(text) + 1];
            Utf8.GetBytes(text, 0, text.Length, bytes, 0);
            return bytes;
        }

        // The bytes and a terminating NUL; null stays null.
        internal static byte[] Terminated(byte[] bytes)
        {
            if (bytes == null)
            {
                return null;
            }
            byte[] terminated = new byte[bytes.Length + 1];
            Buffer.BlockCopy(bytes, 0, terminated, 0, bytes.Length);
            return terminated;
        }

        // A key or name that must not be null.
        internal static byte[] Required(string text, string parameter)
        {
            if (text == null)
            {
                throw new ArgumentNullException(parameter);
            }
            return Terminated(text);
        }

        internal static byte[] Encode(string text)
        {
            return text == null ? new byte[0] : Utf8.GetBytes(text);
        }

        internal static string Decode(byte[] bytes)
        {
            return Utf8.GetString(bytes);
        }

        // The bytes of a NUL-terminated text that a DLL owns, copied; none for
        // a null pointer.
        internal static byte[] BytesAt(IntPtr text)
        {
            if (text == IntPtr.Zero)
            {
                return new byte[0];
            }
            int length = 0;
            while (Marshal.ReadByte(text, length) != 0)
            {
                ++length;
            }
            byte[] bytes = new byte[length];
            Marshal.Copy(text, bytes, 0, length);
            return bytes;
        }

        internal static string Utf8At(IntPtr text)
        {
            return Decode(BytesAt(text));
        }

        // A text in the process's ANSI code page, as kxagent.dll gives its
        // wide texts and paths.
        internal static string AnsiAt(IntPtr text)
        {
            return Marshal.PtrToStringAnsi(text) ?? "";
        }
    }
}
