using System;
using System.Runtime.InteropServices;

namespace KxAgent.Native
{
    // A packet of kxlink.dll: one of the caller's, freed by
    // KxLinkPacketDestroy on any thread (also the finalizer's), or a view of a
    // packet that kxlink.dll hands to a receiver, which the binding never
    // frees and marks closed once the receiver returns.
    internal sealed class LinkPacketHandle : SafeHandle
    {
        LinkPacketHandle() : base(IntPtr.Zero, true)
        {
        }

        LinkPacketHandle(IntPtr view) : base(IntPtr.Zero, false)
        {
            SetHandle(view);
        }

        internal static LinkPacketHandle View(IntPtr packet)
        {
            return new LinkPacketHandle(packet);
        }

        public override bool IsInvalid
        {
            get { return handle == IntPtr.Zero; }
        }

        protected override bool ReleaseHandle()
        {
            return LinkImports.KxLinkPacketDestroy(handle) == 0;
        }
    }

    // A list of kxlink.dll, freed by KxLinkListFree on any thread.
    internal sealed class LinkListHandle : SafeHandle
    {
        LinkListHandle() : base(IntPtr.Zero, true)
        {
        }

        public override bool IsInvalid
        {
            get { return handle == IntPtr.Zero; }
        }

        protected override bool ReleaseHandle()
        {
            return LinkImports.KxLinkListFree(handle) == 0;
        }
    }

    // An agent of kxlink.dll and the GCHandle that kxlink.dll holds as the
    // receiver's context. Only the opening thread can close an agent, so the
    // agent and its context are released together, by Close on that thread;
    // an agent that reaches the finalizer is closed there only if kxlink.dll
    // allows it, and otherwise stays open with its context, so that a message
    // still dispatched to it finds its receiver.
    internal sealed class LinkAgentHandle : SafeHandle
    {
        GCHandle context;

        LinkAgentHandle() : base(IntPtr.Zero, true)
        {
        }

        public override bool IsInvalid
        {
            get { return handle == IntPtr.Zero; }
        }

        internal void Own(GCHandle receiverContext)
        {
            context = receiverContext;
        }

        // KxLinkClose's result; on 0 the handle is closed for good.
        internal int CloseAgent()
        {
            bool added = false;
            int result;
            DangerousAddRef(ref added);
            try
            {
                result = LinkImports.KxLinkClose(handle);
            }
            finally
            {
                DangerousRelease();
            }
            if (result == 0)
            {
                SetHandleAsInvalid();
                FreeContext();
            }
            return result;
        }

        protected override bool ReleaseHandle()
        {
            if (LinkImports.KxLinkClose(handle) != 0)
            {
                return false;
            }
            FreeContext();
            return true;
        }

        void FreeContext()
        {
            if (context.IsAllocated)
            {
                context.Free();
            }
        }
    }
}
