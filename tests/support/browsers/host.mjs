// A phone server program for the browser tests, driven through its standard input: it answers
// "ready <port>" once it listens, "ok <word>" to each line sent, and writes each phone command it
// takes as "cmd <json>".
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";

export async function spawnHost (program, args) {
  const child = spawn(program, args, { stdio: ["pipe", "pipe", "inherit"] });
  const lines = createInterface({ input: child.stdout });
  const host = { child, commands: [], waiting: [], port: 0 };
  lines.on("line", (line) => {
    if (line.startsWith("cmd ")) { host.commands.push(JSON.parse(line.slice(4))); return; }
    const w = host.waiting.shift();
    if (w) w(line);
  });
  const first = await new Promise((resolve) => host.waiting.push(resolve));
  if (!first.startsWith("ready ")) throw new Error("page host: " + first);
  host.port = Number(first.slice(6));
  host.base = "http://127.0.0.1:" + host.port;
  host.send = (word, payload) => new Promise((resolve) => {
    host.waiting.push(resolve);
    child.stdin.write(word + " " + (typeof payload === "string" ? payload : JSON.stringify(payload)) + "\n");
  });
  host.commandsOf = (c) => host.commands.filter((x) => x.c === c);
  host.stop = () => new Promise((resolve) => { child.on("exit", resolve); child.stdin.write("quit\n"); });
  return host;
}
