using System;
using System.Runtime.InteropServices;
using KxAgent.Native;

namespace KxAgent.Link
{
    /// <summary>
    /// An agent of the desktop on kxlink.dll, under any agent name: the IM
    /// client, the launcher, a game, a tool. It receives posts, requests and
    /// wakes through its <see cref="Receiver"/>, answers requests, posts and
    /// sends requests to any agent by name, lists the desktop's agents and
    /// uses the shared store.
    /// </summary>
    /// <remarks>
    /// <para>Results: failures throw <see cref="LinkException"/>, whose
    /// <see cref="LinkException.Result"/> and message give kxlink.dll's
    /// reason. The Try methods return false for what happens every day: a
    /// second start finds its name held.</para>
    /// <para>Threads: the agent's window belongs to the thread that opened it
    /// (the opening thread). The receiver runs there, only while it pumps
    /// (<see cref="Pump"/>) or runs a message loop of its own (a WinForms or
    /// WPF UI thread delivers the messages just as well). <see cref="Pump"/>
    /// and <see cref="Dispose"/> belong to the opening thread; every other
    /// member may be called from any thread, also from inside a receiver.
    /// Dispose must not run while another thread uses the agent.</para>
    /// <para>The receiver stays alive as long as the agent is open: the
    /// garbage collector never takes it from under kxlink.dll. An agent that
    /// is never disposed stays open until the process ends (it cannot be closed
    /// from the finalizer's thread).</para>
    /// </remarks>
    public sealed class LinkAgent : IDisposable
    {
        readonly LinkAgentHandle handle;
        readonly ReceiverState state;
        readonly LinkStore store;

        LinkAgent(LinkAgentHandle handle, ReceiverState state)
        {
            this.handle = handle;
            this.state = state;
            store = new LinkStore(handle);
        }

        /// <summary>
        /// Opens an agent under <paramref name="agentName"/> (UTF-8, at most
        /// 1024 bytes) in the region <paramref name="regionName"/> (null: the
        /// desktop's <see cref="KxLink.CenterName"/>), with its window on the
        /// calling thread. <paramref name="receiver"/> may be null: the agent
        /// then receives nothing and requests to it get an empty reply.
        /// </summary>
        /// <exception cref="LinkException">
        /// <see cref="LinkResult.NameHeld"/> when a live agent holds the name
        /// (it was brought to the front and woken), or another failure.
        /// </exception>
        /// <remarks>Threads: any; the calling thread becomes the agent's opening thread.</remarks>
        public static LinkAgent Open(string agentName, Receiver receiver, string regionName = null)
        {
            return Expect(OpenNamed(agentName, receiver, regionName), "KxLinkOpen");
        }

        /// <summary>
        /// As <see cref="Open"/>, under the name of a role (a game's with the
        /// suffix's UTF-8 bytes; the suffix is ignored, and may be null, for the
        /// other roles).
        /// </summary>
        /// <exception cref="LinkException">As for <see cref="Open"/>.</exception>
        /// <remarks>Threads: any; the calling thread becomes the agent's opening thread.</remarks>
        public static LinkAgent OpenRole(Role role, string suffix, Receiver receiver, string regionName = null)
        {
            return Expect(OpenRoleWith(role, suffix, receiver, regionName), "KxLinkOpenRole");
        }

        /// <summary>
        /// As <see cref="Open"/>, but returns false when a live agent holds the
        /// name: that agent was brought to the front and woken.
        /// </summary>
        /// <exception cref="LinkException">Every other failure.</exception>
        /// <remarks>Threads: any; the calling thread becomes the agent's opening thread.</remarks>
        public static bool TryOpen(string agentName, Receiver receiver, out LinkAgent agent, string regionName = null)
        {
            agent = Accept(OpenNamed(agentName, receiver, regionName), "KxLinkOpen");
            return agent != null;
        }

        /// <summary>As <see cref="OpenRole"/>, false when a live agent holds the name.</summary>
        /// <exception cref="LinkException">Every other failure.</exception>
        /// <remarks>Threads: any; the calling thread becomes the agent's opening thread.</remarks>
        public static bool TryOpenRole(Role role, string suffix, Receiver receiver, out LinkAgent agent,
                                       string regionName = null)
        {
            agent = Accept(OpenRoleWith(role, suffix, receiver, regionName), "KxLinkOpenRole");
            return agent != null;
        }

        delegate int Opener(NativeReceiver dispatch, IntPtr context, out LinkAgentHandle agent);

        static Tuple<int, LinkAgent> OpenNamed(string agentName, Receiver receiver, string regionName)
        {
            byte[] name = NarrowText.Required(agentName, "agentName");
            byte[] region = NarrowText.Terminated(regionName);
            return OpenWith(receiver, (NativeReceiver dispatch, IntPtr context, out LinkAgentHandle agent) =>
                                LinkImports.KxLinkOpen(name, region, dispatch, context, out agent));
        }

        static Tuple<int, LinkAgent> OpenRoleWith(Role role, string suffix, Receiver receiver, string regionName)
        {
            byte[] bytes = NarrowText.Terminated(suffix);
            byte[] region = NarrowText.Terminated(regionName);
            return OpenWith(receiver, (NativeReceiver dispatch, IntPtr context, out LinkAgentHandle agent) =>
                                LinkImports.KxLinkOpenRole((int)role, bytes, region, dispatch, context, out agent));
        }

        // The open's result and, on success, the agent, which from then on owns
        // the receiver's context.
        static Tuple<int, LinkAgent> OpenWith(Receiver receiver, Opener open)
        {
            ReceiverState state = receiver == null ? null : new ReceiverState(receiver);
            GCHandle context = state == null ? new GCHandle() : GCHandle.Alloc(state);
            LinkAgentHandle handle = null;
            int result = -1;
            try
            {
                result = open(state == null ? null : ReceiverState.Dispatch,
                              state == null ? IntPtr.Zero : GCHandle.ToIntPtr(context), out handle);
                if (result == 0)
                {
                    handle.Own(context);
                    return Tuple.Create(result, new LinkAgent(handle, state));
                }
                return Tuple.Create(result, (LinkAgent)null);
            }
            finally
            {
                if (result != 0 && context.IsAllocated)
                {
                    context.Free();
                }
            }
        }

        static LinkAgent Expect(Tuple<int, LinkAgent> opened, string operation)
        {
            Results.Check(opened.Item1, operation);
            return opened.Item2;
        }

        static LinkAgent Accept(Tuple<int, LinkAgent> opened, string operation)
        {
            if (opened.Item1 == (int)LinkResult.NameHeld)
            {
                return null;
            }
            return Expect(opened, operation);
        }

        /// <summary>The agent's own name. Any thread.</summary>
        public string Name
        {
            get
            {
                return Results.Utf8((byte[] buffer, UIntPtr size, out UIntPtr needed) =>
                                        LinkImports.KxLinkName(handle, buffer, size, out needed),
                                    "KxLinkName");
            }
        }

        /// <summary>The shared store of the agent's region. Any thread.</summary>
        public LinkStore Store
        {
            get { return store; }
        }

        /// <summary>
        /// Dispatches the window messages waiting for this agent, after
        /// waiting up to <paramref name="waitMilliseconds"/> for one (0: no
        /// wait), and returns how many it dispatched; the receiver runs inside.
        /// Other messages of the thread stay where they are. Opening thread only.
        /// </summary>
        /// <exception cref="LinkException">
        /// <see cref="LinkResult.WrongThread"/> on another thread.
        /// </exception>
        /// <exception cref="Exception">The first exception a receiver threw since the last call.</exception>
        public int Pump(int waitMilliseconds)
        {
            uint dispatched;
            Results.Check(LinkImports.KxLinkPump(handle, Milliseconds(waitMilliseconds, "waitMilliseconds"),
                                                 out dispatched),
                          "KxLinkPump");
            if (state != null)
            {
                state.ThrowFailure();
            }
            return (int)dispatched;
        }

        /// <summary>
        /// Posts the packet to the agent <paramref name="peer"/> (UTF-8) and returns without
        /// waiting. Any thread.
        /// </summary>
        /// <exception cref="LinkException">
        /// <see cref="LinkResult.NoSuchAgent"/>, <see cref="LinkResult.PeerGone"/>,
        /// <see cref="LinkResult.NotQueued"/> and the other failures.
        /// </exception>
        public void Post(string peer, LinkPacket packet)
        {
            Results.Check(LinkImports.KxLinkPost(handle, NarrowText.Required(peer, "peer"), Given(packet, "packet")),
                          "KxLinkPost");
        }

        /// <summary>
        /// Sends the request to <paramref name="peer"/> (UTF-8) and waits up to
        /// <paramref name="timeoutMilliseconds"/> for its reply, which replaces
        /// the command and values of <paramref name="reply"/> (only when it
        /// came; reading starts at its first value). While it waits, the
        /// calling thread answers requests to its own agents. Any thread.
        /// </summary>
        /// <exception cref="LinkException">
        /// <see cref="LinkResult.TimedOut"/> (a late answer is dropped),
        /// <see cref="LinkResult.NoSuchAgent"/>, <see cref="LinkResult.NoReply"/>
        /// and the other failures; <paramref name="reply"/> is then unchanged.
        /// </exception>
        public void Request(string peer, LinkPacket request, LinkPacket reply, int timeoutMilliseconds)
        {
            Results.Check(LinkImports.KxLinkRequest(handle, NarrowText.Required(peer, "peer"),
                                                    Given(request, "request"), Given(reply, "reply"),
                                                    Milliseconds(timeoutMilliseconds, "timeoutMilliseconds")),
                          "KxLinkRequest");
        }

        /// <summary>The agents registered in the region now, in name order. Any thread.</summary>
        public AgentList ListAgents()
        {
            LinkListHandle list;
            Results.Check(LinkImports.KxLinkListAgents(handle, out list), "KxLinkListAgents");
            return new AgentList(list);
        }

        /// <summary>
        /// A number that grows by one at each call that finds the region's
        /// agents (names, windows, liveness) otherwise than the call before:
        /// poll it to learn that one joined or left, then list them. The first
        /// call gives 0. Any thread.
        /// </summary>
        public ulong GetChangeCount()
        {
            ulong count;
            Results.Check(LinkImports.KxLinkChangeCount(handle, out count), "KxLinkChangeCount");
            return count;
        }

        /// <summary>
        /// Closes the agent: its name is unregistered, messages still queued
        /// for it are dropped, its window and its receiver are released. Opening
        /// thread only, never from the agent's own receiver, and not while
        /// another thread uses the agent. A second call does nothing.
        /// </summary>
        /// <exception cref="LinkException">
        /// <see cref="LinkResult.WrongThread"/> or <see cref="LinkResult.Busy"/>:
        /// the agent stays open.
        /// </exception>
        public void Dispose()
        {
            if (!handle.IsClosed)
            {
                Results.Check(handle.CloseAgent(), "KxLinkClose");
            }
        }

        static uint Milliseconds(int milliseconds, string parameter)
        {
            if (milliseconds < 0)
            {
                throw new ArgumentOutOfRangeException(parameter, "a time in milliseconds, 0 or more");
            }
            return (uint)milliseconds;
        }

        static LinkPacketHandle Given(LinkPacket packet, string parameter)
        {
            if (packet == null)
            {
                throw new ArgumentNullException(parameter);
            }
            return packet.Handle;
        }
    }
}
