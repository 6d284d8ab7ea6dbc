using System;
using System.Runtime.InteropServices;

namespace KxAgent.Native
{
    // A packet of kxagent.dll. Freed by PacketDestroy, which any thread may
    // call: also the finalizer's, for a packet that was never disposed.
    internal sealed class PacketHandle : SafeHandle
    {
        PacketHandle() : base(IntPtr.Zero, true)
        {
        }

        public override bool IsInvalid
        {
            get { return handle == IntPtr.Zero; }
        }

        protected override bool ReleaseHandle()
        {
            GameImports.PacketDestroy(handle);
            return true;
        }
    }
}
