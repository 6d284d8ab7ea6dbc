using System;
using KxAgent.Native;

namespace KxAgent
{
    /// <summary>
    /// This process connected as a game through kxagent.dll, under the name
    /// "kx_vngame_&lt;suffix&gt;_name_". kxagent.dll holds one connection per
    /// process, so one <see cref="GameAgent"/> exists at a time; disposing it
    /// disconnects.
    /// </summary>
    /// <remarks>
    /// <para>Results: kxagent.dll tells only whether a call worked, without a
    /// reason. Connecting throws <see cref="KxAgentException"/> on failure,
    /// since a game cannot go on without it; the Try methods return false for
    /// what happens every day (the IM client or the launcher is not running,
    /// another start of the game holds the name).</para>
    /// <para>Threads: connect on the thread that will dispatch window messages
    /// (a UI thread, or one that calls <see cref="PumpMessage"/>): packets
    /// arrive only while it does. Connecting and <see cref="Dispose"/> must
    /// not run concurrently with any other call of this class or of
    /// <see cref="SharedValues"/>. The other members may be called from any
    /// thread, as each says.</para>
    /// <para>A connection that is never disposed lasts until the process ends
    /// (there is no finalizer: disconnecting from the finalizer's thread could
    /// run while the connected thread dispatches).</para>
    /// </remarks>
    public sealed class GameAgent : IDisposable
    {
        /// <summary>
        /// The window message of a wake: another start of this game tried to
        /// connect under its name. See <see cref="TakeWakes"/>.
        /// </summary>
        public const int WakeMessage = 1046;

        static readonly object Gate = new object();
        static GameAgent current;

        readonly SharedValues store;
        bool disposed;

        GameAgent()
        {
            store = new SharedValues(this);
        }

        /// <summary>Connects under the suffix's UTF-8 bytes ("" gives "kx_vngame__name_").</summary>
        /// <exception cref="KxAgentException">
        /// A live agent holds the name (it was woken), or the connection failed.
        /// </exception>
        /// <exception cref="InvalidOperationException">
        /// A <see cref="GameAgent"/> is connected already.
        /// </exception>
        /// <remarks>
        /// Threads: the thread that will dispatch window messages, not concurrently with any other
        /// call of this class.
        /// </remarks>
        public static GameAgent Connect(string suffix)
        {
            byte[] bytes = NarrowText.Required(suffix, "suffix");
            return Expect(Open(() => GameImports.AgentConnectByString(bytes)));
        }

        /// <summary>Connects with the process id in decimal as the suffix.</summary>
        /// <exception cref="KxAgentException">
        /// A live agent holds the name (it was woken), or the connection failed.
        /// </exception>
        /// <exception cref="InvalidOperationException">
        /// A <see cref="GameAgent"/> is connected already.
        /// </exception>
        /// <remarks>
        /// Threads: the thread that will dispatch window messages, not concurrently with any other
        /// call of this class.
        /// </remarks>
        public static GameAgent ConnectByProcessId()
        {
            return Expect(Open(GameImports.AgentConnectByProcessId));
        }

        /// <summary>Connects with the suffix "a_b_c_d" in decimal.</summary>
        /// <exception cref="KxAgentException">
        /// A live agent holds the name (it was woken), or the connection failed.
        /// </exception>
        /// <exception cref="InvalidOperationException">
        /// A <see cref="GameAgent"/> is connected already.
        /// </exception>
        /// <remarks>
        /// Threads: the thread that will dispatch window messages, not concurrently with any other
        /// call of this class.
        /// </remarks>
        public static GameAgent ConnectByQuad(uint a, uint b, uint c, uint d)
        {
            return Expect(Open(() => GameImports.AgentConnectByQuad(a, b, c, d)));
        }

        /// <summary>
        /// As <see cref="Connect"/>, but returns false when a live agent holds
        /// the name: that agent (the game's first start) was brought to the
        /// front and woken, and this start usually ends.
        /// </summary>
        /// <exception cref="KxAgentException">The connection failed.</exception>
        /// <exception cref="InvalidOperationException">
        /// A <see cref="GameAgent"/> is connected already.
        /// </exception>
        /// <remarks>
        /// Threads: the thread that will dispatch window messages, not concurrently with any other
        /// call of this class.
        /// </remarks>
        public static bool TryConnect(string suffix, out GameAgent agent)
        {
            byte[] bytes = NarrowText.Required(suffix, "suffix");
            agent = Open(() => GameImports.AgentConnectByString(bytes));
            return agent != null;
        }

        /// <summary>As <see cref="ConnectByProcessId"/>, false when a live agent holds the name.</summary>
        /// <exception cref="KxAgentException">The connection failed.</exception>
        /// <exception cref="InvalidOperationException">
        /// A <see cref="GameAgent"/> is connected already.
        /// </exception>
        /// <remarks>
        /// Threads: the thread that will dispatch window messages, not concurrently with any other
        /// call of this class.
        /// </remarks>
        public static bool TryConnectByProcessId(out GameAgent agent)
        {
            agent = Open(GameImports.AgentConnectByProcessId);
            return agent != null;
        }

        /// <summary>As <see cref="ConnectByQuad"/>, false when a live agent holds the name.</summary>
        /// <exception cref="KxAgentException">The connection failed.</exception>
        /// <exception cref="InvalidOperationException">
        /// A <see cref="GameAgent"/> is connected already.
        /// </exception>
        /// <remarks>
        /// Threads: the thread that will dispatch window messages, not concurrently with any other
        /// call of this class.
        /// </remarks>
        public static bool TryConnectByQuad(uint a, uint b, uint c, uint d, out GameAgent agent)
        {
            agent = Open(() => GameImports.AgentConnectByQuad(a, b, c, d));
            return agent != null;
        }

        // The connected agent; null when the name is held; throws on failure.
        static GameAgent Open(Func<int> connect)
        {
            lock (Gate)
            {
                if (current != null)
                {
                    throw new InvalidOperationException(
                        "kxagent.dll connects one game per process: dispose the connected GameAgent first");
                }
                int result = connect();
                if (result == 1)
                {
                    return null;
                }
                if (result != 0)
                {
                    throw new KxAgentException("kxagent.dll could not connect (the region, its mutex or the agent window)");
                }
                current = new GameAgent();
                return current;
            }
        }

        static GameAgent Expect(GameAgent agent)
        {
            if (agent == null)
            {
                throw new KxAgentException("a live agent holds the name; it was woken");
            }
            return agent;
        }

        /// <summary>The full agent name, UTF-8 decoded. Any thread.</summary>
        public string Name
        {
            get
            {
                ThrowIfDisposed();
                return NarrowText.Utf8At(GameImports.AgentGetName());
            }
        }

        /// <summary>
        /// True while the agent's window exists and its registration names
        /// it, so that peers reach this game. Any thread.
        /// </summary>
        public bool IsConnected
        {
            get
            {
                ThrowIfDisposed();
                return GameImports.AgentIsConnected();
            }
        }

        /// <summary>The shared store of the region, which this connection reaches. Any thread.</summary>
        public SharedValues Store
        {
            get
            {
                ThrowIfDisposed();
                return store;
            }
        }

        /// <summary>True when the peer is registered and its window exists. Any thread.</summary>
        public bool IsAlive(Peer peer)
        {
            ThrowIfDisposed();
            return peer == Peer.Im ? GameImports.AgentIsImAlive() : GameImports.AgentIsLauncherAlive();
        }

        /// <summary>
        /// Posts the packet to the peer and returns without waiting: true when
        /// it was queued and the peer notified; false when the peer is not
        /// running or the region is full. Any thread.
        /// </summary>
        public bool TryPost(Peer peer, Packet packet)
        {
            ThrowIfDisposed();
            CheckPacket(packet, "packet");
            return peer == Peer.Im ? GameImports.AgentPostToIm(packet.Handle)
                                   : GameImports.AgentPostToLauncher(packet.Handle);
        }

        /// <summary>
        /// Sends the request to the peer and waits for its reply, at most 20
        /// seconds, not at all for a peer whose thread counts as hung: true
        /// when the reply's command and values were read into
        /// <paramref name="reply"/> (its read position stays); false when the
        /// peer is not running, did not answer in time or sent no readable
        /// reply, and <paramref name="reply"/> is unchanged. Any thread; on the
        /// connected thread, requests to this game are answered while it waits.
        /// </summary>
        public bool TrySend(Peer peer, Packet request, Packet reply)
        {
            ThrowIfDisposed();
            CheckPacket(request, "request");
            CheckPacket(reply, "reply");
            return peer == Peer.Im ? GameImports.AgentSendToIm(request.Handle, reply.Handle)
                                   : GameImports.AgentSendToLauncher(request.Handle, reply.Handle);
        }

        /// <summary>
        /// Takes the oldest received packet (posted, or requested: kxagent.dll
        /// has already answered a request with an empty reply) out of the
        /// inbox: false when it is empty. Any thread; packets reach the inbox
        /// only while the connected thread dispatches window messages.
        /// </summary>
        public bool TryPop(out Packet message)
        {
            ThrowIfDisposed();
            Packet packet = new Packet();
            if (GameImports.AgentPopMessage(packet.Handle))
            {
                message = packet;
                return true;
            }
            packet.Dispose();
            message = null;
            return false;
        }

        /// <summary>
        /// Retrieves and dispatches one window message of the calling thread:
        /// false at once when none waits. Needs no connection; call it on the
        /// connected thread to receive (a program with a message loop of its
        /// own, WinForms or WPF, receives through that loop instead).
        /// </summary>
        public static bool PumpMessage()
        {
            return GameImports.AgentPumpMessage();
        }

        /// <summary>
        /// Takes the wake messages waiting for the calling thread and
        /// dispatches them, and returns how many there were. A wake means that
        /// another start of this game tried to connect: bring the game's own
        /// window to the front (that start has allowed it). Call it on the
        /// connected thread before <see cref="PumpMessage"/>, which would
        /// dispatch a wake without telling. A message loop of your own sees a
        /// wake as <see cref="WakeMessage"/> (a WinForms IMessageFilter, WPF's
        /// ComponentDispatcher.ThreadFilterMessage).
        /// </summary>
        public static int TakeWakes()
        {
            return WindowMessages.TakeAndDispatch(WakeMessage);
        }

        /// <summary>
        /// Disconnects: the name is unregistered, packets still queued for it
        /// are dropped, the inbox is emptied. On the connected thread, or on
        /// another while the connected thread does not dispatch window
        /// messages. A second call does nothing.
        /// </summary>
        public void Dispose()
        {
            lock (Gate)
            {
                if (disposed)
                {
                    return;
                }
                disposed = true;
                current = null;
                GameImports.AgentDisconnect();
            }
        }

        internal void ThrowIfDisposed()
        {
            if (disposed)
            {
                throw new ObjectDisposedException("GameAgent");
            }
        }

        static void CheckPacket(Packet packet, string parameter)
        {
            if (packet == null)
            {
                throw new ArgumentNullException(parameter);
            }
        }
    }
}
