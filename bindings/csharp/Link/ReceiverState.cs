using System;
using System.Runtime.ExceptionServices;
using System.Runtime.InteropServices;
using KxAgent.Native;

namespace KxAgent.Link
{
    // What kxlink.dll calls for every agent: one static delegate, alive as
    // long as the binding is loaded, so that no agent's function pointer can
    // be collected, and per agent a state object that the agent's context (a
    // GCHandle) keeps alive until the agent is closed.
    internal sealed class ReceiverState
    {
        internal static readonly NativeReceiver Dispatch = Receive;

        readonly Receiver receiver;
        ExceptionDispatchInfo failure;

        internal ReceiverState(Receiver receiver)
        {
            this.receiver = receiver;
        }

        // The receiver's first exception since the last call, thrown here.
        internal void ThrowFailure()
        {
            ExceptionDispatchInfo pending = failure;
            failure = null;
            if (pending != null)
            {
                pending.Throw();
            }
        }

        // Nothing escapes into kxlink.dll: whatever fails is kept for Pump.
        static void Receive(IntPtr context, IntPtr message)
        {
            ReceiverState state = null;
            Message received = null;
            try
            {
                state = (ReceiverState)GCHandle.FromIntPtr(context).Target;
                received = new Message((NativeMessage)Marshal.PtrToStructure(message, typeof(NativeMessage)));
                state.receiver(received);
            }
            catch (Exception e)
            {
                if (state != null && state.failure == null)
                {
                    state.failure = ExceptionDispatchInfo.Capture(e);
                }
            }
            finally
            {
                if (received != null)
                {
                    received.End();
                }
            }
        }
    }
}
