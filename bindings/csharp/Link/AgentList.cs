using System;
using System.Collections;
using System.Collections.Generic;
using KxAgent.Native;

namespace KxAgent.Link
{
    /// <summary>One registered agent, as <see cref="AgentList"/> took it.</summary>
    public sealed class AgentEntry
    {
        internal AgentEntry(string name, NativeAgentInfo info, string executable, long queued)
        {
            Name = name;
            Alive = info.Alive != 0;
            ProcessId = info.ProcessId;
            Node = info.Node;
            Executable = executable;
            Queued = queued;
        }

        /// <summary>The agent name.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public string Name { get; private set; }

        /// <summary>
        /// False for an agent that ended without closing: its name stays registered until it is
        /// opened again.
        /// </summary>
        /// <remarks>Threads: any thread.</remarks>
        public bool Alive { get; private set; }

        /// <summary>The process that owns the agent's window; 0 when it is gone.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public uint ProcessId { get; private set; }

        /// <summary>The agent's registry node, its identity in the region.</summary>
        /// <remarks>Threads: any thread.</remarks>
        public int Node { get; private set; }

        /// <summary>
        /// The full path of the process's executable; "" when it is gone or cannot be asked.
        /// </summary>
        /// <remarks>Threads: any thread.</remarks>
        public string Executable { get; private set; }

        /// <summary>
        /// The posts waiting in the agent's queue when the list was taken, not yet taken by its
        /// pump.
        /// </summary>
        /// <remarks>Threads: any thread.</remarks>
        public long Queued { get; private set; }
    }

    /// <summary>
    /// The agents registered in a region, taken at one moment, in name order
    /// (<see cref="LinkAgent.ListAgents"/>). Dispose it when done; entries are
    /// read from it as they are asked for. Threads: any, one at a time.
    /// </summary>
    public sealed class AgentList : IReadOnlyList<AgentEntry>, IDisposable
    {
        readonly NativeList list;

        internal AgentList(LinkListHandle handle)
        {
            list = new NativeList(handle);
        }

        /// <summary>The number of agents.</summary>
        /// <remarks>Threads: any thread, one at a time per list.</remarks>
        public int Count
        {
            get { return list.Count; }
        }

        /// <summary>The agent at <paramref name="index"/>.</summary>
        /// <remarks>Threads: any thread, one at a time per list.</remarks>
        public AgentEntry this[int index]
        {
            get
            {
                UIntPtr at = list.Index(index);
                NativeAgentInfo info;
                Results.Check(LinkImports.KxLinkListAgentInfo(list.Handle, at, out info), "KxLinkListAgentInfo");
                return new AgentEntry(list.Name(index), info, Executable(at), list.Queued(index));
            }
        }

        string Executable(UIntPtr at)
        {
            return Results.Utf8((byte[] buffer, UIntPtr size, out UIntPtr needed) =>
                                    LinkImports.KxLinkListExecutable(list.Handle, at, buffer, size, out needed),
                                "KxLinkListExecutable");
        }

        /// <summary>The agents in name order.</summary>
        /// <remarks>Threads: any thread, one at a time per list.</remarks>
        public IEnumerator<AgentEntry> GetEnumerator()
        {
            for (int i = 0; i < Count; ++i)
            {
                yield return this[i];
            }
        }

        IEnumerator IEnumerable.GetEnumerator()
        {
            return GetEnumerator();
        }

        /// <summary>Frees the list; later calls throw <see cref="ObjectDisposedException"/>.</summary>
        /// <remarks>Threads: any thread, one at a time per list.</remarks>
        public void Dispose()
        {
            list.Handle.Dispose();
        }
    }

    /// <summary>
    /// Store keys taken at one moment, in the store's order
    /// (<see cref="LinkStore.ListKeys"/>). Dispose it when done. Threads: any,
    /// one at a time.
    /// </summary>
    public sealed class KeyList : IReadOnlyList<string>, IDisposable
    {
        readonly NativeList list;

        internal KeyList(LinkListHandle handle)
        {
            list = new NativeList(handle);
        }

        /// <summary>The number of keys.</summary>
        /// <remarks>Threads: any thread, one at a time per list.</remarks>
        public int Count
        {
            get { return list.Count; }
        }

        /// <summary>The key at <paramref name="index"/>, decoded as UTF-8.</summary>
        /// <remarks>Threads: any thread, one at a time per list.</remarks>
        public string this[int index]
        {
            get { return list.Name(index); }
        }

        /// <summary>The keys in the store's order.</summary>
        /// <remarks>Threads: any thread, one at a time per list.</remarks>
        public IEnumerator<string> GetEnumerator()
        {
            for (int i = 0; i < Count; ++i)
            {
                yield return this[i];
            }
        }

        IEnumerator IEnumerable.GetEnumerator()
        {
            return GetEnumerator();
        }

        /// <summary>Frees the list; later calls throw <see cref="ObjectDisposedException"/>.</summary>
        /// <remarks>Threads: any thread, one at a time per list.</remarks>
        public void Dispose()
        {
            list.Handle.Dispose();
        }
    }
}
