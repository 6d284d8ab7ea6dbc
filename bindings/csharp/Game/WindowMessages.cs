using System;
using System.Runtime.InteropServices;

namespace KxAgent.Native
{
    // The calling thread's window messages of one number, taken out of its
    // queue before a pump that would dispatch them unseen.
    internal static class WindowMessages
    {
        const uint RemoveMessage = 1; // PM_REMOVE

        [StructLayout(LayoutKind.Sequential)]
        struct Msg
        {
            internal IntPtr Window;
            internal uint Message;
            internal UIntPtr WParam;
            internal IntPtr LParam;
            internal uint Time;
            internal int X;
            internal int Y;
        }

        [DllImport("user32.dll", CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        static extern bool PeekMessageW(out Msg message, IntPtr window, uint first, uint last, uint remove);

        [DllImport("user32.dll", CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        static extern IntPtr DispatchMessageW(ref Msg message);

        // Dispatches each waiting message numbered `number`; returns how many.
        internal static int TakeAndDispatch(int number)
        {
            int taken = 0;
            Msg message;
            while (PeekMessageW(out message, IntPtr.Zero, (uint)number, (uint)number, RemoveMessage))
            {
                DispatchMessageW(ref message);
                ++taken;
            }
            return taken;
        }
    }
}
