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
    /// A list of kxlink.dll, taken at one moment: the desktop's agents
    /// (<see cref="AgentList"/>) or store keys (<see cref="KeyList"/>).
    /// Dispose it when done; entries are read from it as they are asked for.
    /// </summary>
    /// <remarks>Threads: any thread, one at a time per list.</remarks>
    public abstract class LinkList<T> : IReadOnlyList<T>, IDisposable
    {
        internal readonly NativeList List;

        internal LinkList(LinkListHandle handle)
        {
            List = new NativeList(handle);
        }

        /// <summary>The number of entries.</summary>
        /// <remarks>Threads: any thread, one at a time per list.</remarks>
        public int Count
        {
            get { return List.Count; }
        }

        /// <summary>The entry at <paramref name="index"/>.</summary>
        /// <remarks>Threads: any thread, one at a time per list.</remarks>
        public abstract T this[int index] { get; }

        /// <summary>The entries in the list's order.</summary>
        /// <remarks>Threads: any thread, one at a time per list.</remarks>
        public IEnumerator<T> GetEnumerator()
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
            List.Handle.Dispose();
        }
    }

    /// <summary>
    /// The agents registered in a region, in name order
    /// (<see cref="LinkAgent.ListAgents"/>).
    /// </summary>
    public sealed class AgentList : LinkList<AgentEntry>
    {
        internal AgentList(LinkListHandle handle) : base(handle)
        {
        }

        /// <summary>The agent at <paramref name="index"/>.</summary>
        /// <remarks>Threads: any thread, one at a time per list.</remarks>
        public override AgentEntry this[int index]
        {
            get
            {
                UIntPtr at = List.Index(index);
                NativeAgentInfo info;
                Results.Check(LinkImports.KxLinkListAgentInfo(List.Handle, at, out info), "KxLinkListAgentInfo");
                return new AgentEntry(List.Name(index), info, Executable(at), List.Queued(index));
            }
        }

        string Executable(UIntPtr at)
        {
            return Results.Utf8((byte[] buffer, UIntPtr size, out UIntPtr needed) =>
                                    LinkImports.KxLinkListExecutable(List.Handle, at, buffer, size, out needed),
                                "KxLinkListExecutable");
        }
    }

    /// <summary>
    /// Store keys, in the store's order (<see cref="LinkStore.ListKeys"/>).
    /// </summary>
    public sealed class KeyList : LinkList<string>
    {
        internal KeyList(LinkListHandle handle) : base(handle)
        {
        }

        /// <summary>The key at <paramref name="index"/>, decoded as UTF-8.</summary>
        /// <remarks>Threads: any thread, one at a time per list.</remarks>
        public override string this[int index]
        {
            get { return List.Name(index); }
        }
    }
}
