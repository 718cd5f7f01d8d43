#!/usr/bin/env python3
"""Fails when the repository calls a program that scripts/commands.txt does not list.

    python3 scripts/ci/check-commands.py [--list]     (--list prints every call found)
    python3 scripts/ci/check-commands.py --self-test

scripts/setup.sh installs the package the list gives for every command, so a call missing from
the list is a program a fresh machine would not have. Calls are found in the tracked files:
  - shell (*.sh, .ci/run, files whose first line runs sh or bash): the command words of simple
    commands, in pipelines, lists, $(...), `...`, <(...), and after exec, env, timeout, nice,
    setpriv, flock, xargs, sudo, chroot, unshare, xvfb-run, dbus-run-session, command -v,
    bash -c '...' and trap '...';
  - Python (*.py, files whose first line runs python3): the argument lists and command strings
    given to subprocess's run/Popen/call/check_call/check_output (also through a variable, a
    `+` of lists or a function returning a list), os.system, and the names given to
    shutil.which, also through a for loop over names;
  - C++: the command strings given to popen, system and LastLineOf, the argument lists given to
    RunCommand, ChildProcess, Child, posix_spawnp, exec* and argv{...};
  - CMake: find_program names, the program after COMMAND (not a target built here), python3 and
    pkg-config from find_package, the generator and compilers of CMakePresets.json;
  - first lines (#!/usr/bin/env bash) and written program paths (/usr/bin/..., /usr/libexec/...).
bench/ is left out: the benchmarks install what they compare with (bench/desktop/setup.sh).

A listed command that nothing here calls fails too, unless its line names the listed command
that needs it ("via xvfb-run"): so the list neither misses a call nor keeps a dead one.
"""

import ast
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LIST = "scripts/commands.txt"
SKIPPED_FOLDERS = ("bench/", "build")

SHELL_KEYWORDS = {
    "if", "then", "else", "elif", "fi", "do", "done", "while", "until", "in", "esac", "{", "}",
    "!", "time", "coproc", "case", "for", "select",
}
SKIP_UNTIL = {"case": "in", "for": "do", "select": "do"}  # the words between are no commands
BUILTINS = {
    ".", ":", "[", "alias", "bg", "bind", "break", "builtin", "caller", "cd", "command",
    "compgen", "complete", "continue", "declare", "dirs", "disown", "echo", "enable", "eval",
    "exec", "exit", "export", "false", "fc", "fg", "getopts", "hash", "help", "history", "jobs",
    "kill", "let", "local", "logout", "mapfile", "popd", "printf", "pushd", "pwd", "read",
    "readarray", "readonly", "return", "set", "shift", "shopt", "source", "suspend", "test",
    "times", "trap", "true", "type", "typeset", "ulimit", "umask", "unalias", "unset", "wait",
}
# Programs that run another program: the options they take a separate value for, and how many
# plain words come before the program they run.
PREFIXES = {
    "exec": ({"-a"}, 0),
    "command": (set(), 0),
    "sudo": ({"-u", "-g", "-C", "-D", "-h", "-p", "-r", "-t", "-U"}, 0),
    "env": ({"-u", "-C", "-S"}, 0),
    "nice": ({"-n"}, 0),
    "nohup": (set(), 0),
    "stdbuf": ({"-i", "-o", "-e"}, 0),
    "setpriv": (set(), 0),
    "unshare": ({"--propagation", "--setgroups", "--map-user", "--map-group", "-S", "-G", "-R",
                 "-w", "--root", "--wd"}, 0),
    "xargs": ({"-a", "-d", "-E", "-I", "-L", "-n", "-P", "-s"}, 0),
    "timeout": ({"-s", "-k", "--signal", "--kill-after"}, 1),
    "flock": ({"-w", "-E", "--timeout", "--conflict-exit-code"}, 1),
    "chroot": ({"--userspec", "--groups"}, 1),
    "xvfb-run": ({"-s", "-n", "-e", "-f", "-p", "-w", "--server-args", "--server-num",
                  "--error-file", "--auth-file", "--xauth-protocol", "--wait"}, 0),
    "dbus-run-session": ({"--config-file", "--dbus-daemon"}, 0),
}
SHELLS = {"bash", "sh", "dash"}
COMMAND_NAME = re.compile(r"^[A-Za-z0-9_][A-Za-z0-9_.+-]*$")
PROGRAM_PATH = re.compile(r"^/(?:usr/)?s?bin/[A-Za-z0-9_.+-]+$|^/usr/libexec/[A-Za-z0-9_./+-]+$")
ASSIGNMENT = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*(\[[^]]*\])?\+?=")
DYNAMIC = "\0"  # stands for what is only known when the code runs


class Word:
    def __init__(self, text="", dynamic=False, raw=""):
        self.text, self.dynamic, self.raw = text, dynamic, raw


def program_name(text):
    """The command a literal program word names, or None (a relative path, an option)."""
    if PROGRAM_PATH.match(text):
        return re.sub(r"^/(?:usr/)?s?bin/", "", text)
    if "/" in text or not COMMAND_NAME.match(text):
        return None
    return text


class Calls:
    """The commands found, each with where: {name: [(file, line), ...]}."""

    def __init__(self):
        self.found = {}

    def add(self, name, where):
        self.found.setdefault(name, []).append(where)


# ---------------------------------------------------------------- shell


def matching_close(s, i, opening="(", closing=")"):
    """Index of the bracket closing the one before s[i], skipping quotes; len(s) if none."""
    depth, quoted = 1, False
    while i < len(s):
        c = s[i]
        if c == "\\":
            i += 1
        elif c == '"':
            quoted = not quoted
        elif quoted:
            if s.startswith("$(", i):  # its own quotes do not end ours
                i = matching_close(s, i + 2)
        elif c == "'" and opening != "{":
            end = s.find("'", i + 1)
            i = len(s) - 1 if end < 0 else end
        elif c == opening:
            depth += 1
        elif c == closing:
            depth -= 1
            if depth == 0:
                return i
        i += 1
    return len(s)


OPERATORS = sorted(["&&", "||", ";;&", ";;", ";&", "|&", "<<<", "<<-", "<<", ">>", "&>>", "&>",
                    ">&", "<&", "<>", ">|", "(", ")", ";", "&", "|", "<", ">"],
                   key=len, reverse=True)
REDIRECTIONS = {"<<<", ">>", "&>>", "&>", ">&", "<&", "<>", ">|", "<", ">"}
SEPARATORS = {"&&", "||", ";;&", ";;", ";&", "|&", "(", ")", ";", "&", "|", "\n"}


class ShellScanner:
    """Finds the commands of one shell text; `line` is the number of its first line."""

    def __init__(self, calls, path, functions=None):
        self.calls, self.path = calls, path
        self.functions = functions if functions is not None else set()
        self.sourced = []
        self.found = []  # (name, line), filtered against the functions at the end

    def scan(self, text, line=1):
        self.parse(self.lex(text, line))

    def finish(self, extra_functions=()):
        for name, line in self.found:
            if name not in self.functions and name not in extra_functions:
                self.calls.add(name, (self.path, line))

    def emit(self, name, line):
        name = program_name(name)
        if name and name not in BUILTINS and name not in SHELL_KEYWORDS:
            self.found.append((name, line))

    # The lexer: words (with substitutions scanned as they are met) and operators.
    def lex(self, s, line):
        tokens, i, n, heredocs, heredoc_next = [], 0, len(s), [], None
        while i < n:
            c = s[i]
            if c == "\\" and s.startswith("\n", i + 1):
                i, line = i + 2, line + 1
            elif c == "\n":
                tokens.append(("op", "\n", line))
                i, line = i + 1, line + 1
                for delimiter, strip in heredocs:
                    while i < n:
                        end = s.find("\n", i)
                        end = n if end < 0 else end
                        body_line = s[i:end].lstrip("\t") if strip else s[i:end]
                        i, line = end + 1, line + 1
                        if body_line == delimiter:
                            break
                heredocs = []
            elif c in " \t\r":
                i += 1
            elif c == "#":
                end = s.find("\n", i)
                i = n if end < 0 else end
            elif s.startswith(("<(", ">("), i):
                close = matching_close(s, i + 2)
                self.scan(s[i + 2:close], line)
                tokens.append(("word", Word(DYNAMIC, True, s[i:close + 1]), line))
                i = close + 1
            else:
                op = next((o for o in OPERATORS if s.startswith(o, i)), None)
                if op:
                    tokens.append(("op", op, line))
                    if op in ("<<", "<<-"):
                        heredoc_next = op
                    i += len(op)
                    continue
                word, i, lines = self.lex_word(s, i, line)
                if word.text.isdigit() and i < n and s[i] in "<>":
                    continue  # a descriptor number of a redirection
                tokens.append(("word", word, line))
                line += lines
                if heredoc_next:
                    heredocs.append((word.raw.strip("'\""), heredoc_next == "<<-"))
                    heredoc_next = None
        return tokens

    def lex_word(self, s, i, line):
        """One word from s[i]: its literal text (DYNAMIC where expanded) and where it ends."""
        start, text, dynamic, quoted, n = i, [], False, False, len(s)
        while i < n and (quoted or s[i] not in " \t\r\n;&|<>()" or
                         s[i] == "(" and ASSIGNMENT.match("".join(text))):
            c = s[i]
            if c == "\\":
                text.append(s[i + 1:i + 2])
                i += 2
            elif c == '"':
                quoted = not quoted
                i += 1
            elif c == "'" and not quoted:
                end = s.find("'", i + 1)
                end = n if end < 0 else end
                text.append(s[i + 1:end])
                i = end + 1
            elif c == "(" and not quoted:  # name=(array words)
                close = matching_close(s, i + 1)
                self.lex(s[i + 1:close], line)  # for the substitutions in it
                text.append(DYNAMIC)
                dynamic = True
                i = close + 1
            elif c in "$`" + DYNAMIC:
                i = self.substitution(s, i, line)
                text.append(DYNAMIC)
                dynamic = True
            else:
                text.append(c)
                i += 1
        raw = s[start:i]
        return Word("".join(text), dynamic, raw), i, raw.count("\n")

    def substitution(self, s, i, line):
        """Scans the substitution at s[i]; returns the index after it."""
        if s[i] == DYNAMIC:
            return i + 1
        if s[i] == "`":
            end = s.find("`", i + 1)
            end = len(s) if end < 0 else end
            self.scan(s[i + 1:end], line)
            return end + 1
        if s.startswith("$((", i):
            return matching_close(s, i + 3) + 2
        if s.startswith("$(", i):
            close = matching_close(s, i + 2)
            self.scan(s[i + 2:close], line)
            return close + 1
        if s.startswith("${", i):
            return matching_close(s, i + 2, "{", "}") + 1
        match = re.match(r"\$([A-Za-z_][A-Za-z0-9_]*|[0-9@*#?$!-])?", s[i:])
        return i + max(1, len(match.group(0)))

    # The parser: simple commands between separators, past the compound commands' words.
    def parse(self, tokens):
        words, skip_word, function_open = [], False, False
        skip_until = None  # the word ending `for NAME in WORDS; do` or `case WORD in`
        pattern = False  # in a case pattern, up to its ")"
        line = tokens[0][2] if tokens else 0
        for kind, value, at in tokens:
            if kind == "op":
                if value in REDIRECTIONS or value in ("<<", "<<-"):
                    skip_word = True
                    continue
                if value == "(" and len(words) == 1 and not words[0].dynamic:
                    self.functions.add(words[0].text)  # name() { ...; }
                    words, function_open = [], True
                    continue
                if value == ")" and function_open:
                    function_open = False
                    continue
                if value in SEPARATORS:
                    self.simple_command(words, line)
                    words = []
                    if value in (";;", ";&", ";;&"):
                        pattern = True  # the next case's pattern
                    elif value == ")":
                        pattern = False
                continue
            word = value
            if skip_word:
                skip_word = False
            elif skip_until:
                if word.text == skip_until:
                    pattern = skip_until == "in"
                    skip_until = None
            elif pattern:
                pattern = word.text != "esac"
            elif not words and not word.dynamic and word.text in SHELL_KEYWORDS:
                skip_until = SKIP_UNTIL.get(word.text)
            else:
                if not words:
                    line = at
                words.append(word)
        self.simple_command(words, line)

    def simple_command(self, words, line):
        i = 0
        while i < len(words) and not words[i].dynamic and ASSIGNMENT.match(words[i].text):
            i += 1
        if i >= len(words):
            return
        first, rest = words[i], words[i + 1:]
        if first.dynamic:
            # "${sudo[@]}" apt-get ...: the word after a program held in a variable
            if rest and not rest[0].dynamic:
                self.simple_command(rest, line)
            return
        name = first.text
        self.emit(name, line)
        if name in (".", "source") and rest:
            self.sourced.append(os.path.basename(rest[0].raw.strip("'\"")))
        elif name == "trap" and rest and not rest[0].dynamic:
            self.scan(rest[0].text, line)
        elif name in SHELLS:
            for at, word in enumerate(rest[:-1]):
                if word.text == "-c":
                    self.scan(rest[at + 1].text, line)
                    break
        elif program_name(name) in PREFIXES:
            self.prefixed(program_name(name), rest, line)

    def prefixed(self, name, rest, line):
        with_value, plain_before = PREFIXES[name]
        i = 0
        while i < len(rest):
            text = rest[i].text
            if text == "--":
                i += 1
                break
            if text.startswith("-") and not rest[i].dynamic:
                i += 2 if text in with_value else 1
            elif plain_before:
                plain_before -= 1
                i += 1
            else:
                break
        self.simple_command(rest[i:], line)


def scan_shell_text(calls, path, text, line=1):
    scanner = ShellScanner(calls, path)
    scanner.scan(text, line)
    scanner.finish()


def scan_argv(calls, path, words, line):
    """An argument list given to a program runner (Python, C++, CMake): words[0] runs."""
    scanner = ShellScanner(calls, path)
    scanner.simple_command(words, line)
    scanner.finish()


# ---------------------------------------------------------------- Python

PY_RUNNERS = {"run", "Popen", "call", "check_call", "check_output", "_spawn", "spawn", "system",
              "popen", "getoutput", "getstatusoutput", "execvp", "execv", "execvpe", "execlp"}
PY_RUNNER_MODULES = {"subprocess", "os"}  # a command string counts only when given to these


def called_name(call):
    """f for f(...) and x.f(...); None for a call of anything else."""
    if isinstance(call.func, ast.Attribute):
        return call.func.attr
    return call.func.id if isinstance(call.func, ast.Name) else None


class PythonScanner:
    def __init__(self, calls, path, returned_lists, wrappers):
        self.calls, self.path, self.returned_lists = calls, path, returned_lists
        self.wrappers = wrappers
        self.assigned = {}

    def scan(self, tree):
        for node in ast.walk(tree):
            if isinstance(node, ast.Assign) and len(node.targets) == 1 and \
                    isinstance(node.targets[0], ast.Name):
                self.assigned[node.targets[0].id] = node.value
        for node in ast.walk(tree):
            if isinstance(node, ast.Call):
                self.call(node)
            elif isinstance(node, ast.For):
                self.names_asked(node.target, node.iter, node.body)
            elif isinstance(node, (ast.ListComp, ast.SetComp, ast.GeneratorExp)):
                for generator in node.generators:
                    self.names_asked(generator.target, generator.iter, [node])
            elif isinstance(node, ast.Constant) and isinstance(node.value, str) and \
                    PROGRAM_PATH.match(node.value):
                self.calls.add(program_name(node.value), (self.path, node.lineno))

    def call(self, node):
        name = called_name(node)
        if name == "which" and node.args and isinstance(node.args[0], ast.Constant):
            self.calls.add(str(node.args[0].value), (self.path, node.lineno))
        elif name in self.wrappers and not self.on_runner_module(node):
            kind, index = self.wrappers[name]
            if kind == "list" and len(node.args) > index:
                words = self.words(node.args[index], 0)
            else:
                words = [self.word(a) for a in node.args[index:]] if kind == "varargs" else None
            if words:
                scan_argv(self.calls, self.path, words, node.lineno)
        elif name in PY_RUNNERS and node.args:
            argument = node.args[0]
            words = self.words(argument, 0)
            if words is not None:
                scan_argv(self.calls, self.path, words, node.lineno)
            elif self.on_runner_module(node):
                text = self.text(argument, 0)
                if text is not None:
                    self.calls.add("sh", (self.path, node.lineno))
                    scan_shell_text(self.calls, self.path, text, node.lineno)

    def words(self, node, depth):
        """The argument list an expression makes, as words, or None when it is no list."""
        if depth > 5:
            return None
        if isinstance(node, (ast.List, ast.Tuple)):
            return [self.word(e) for e in node.elts]
        if isinstance(node, ast.BinOp) and isinstance(node.op, ast.Add):
            left, right = self.words(node.left, depth + 1), self.words(node.right, depth + 1)
            if left is None and right is None:
                return None
            return (left or [Word(DYNAMIC, True)]) + (right or [Word(DYNAMIC, True)])
        if isinstance(node, ast.Call) and isinstance(node.func, ast.Name) and \
                node.func.id in self.returned_lists:
            return self.words(self.returned_lists[node.func.id], depth + 1)
        if isinstance(node, ast.Name) and node.id in self.assigned:
            return self.words(self.assigned[node.id], depth + 1)
        return None

    @staticmethod
    def on_runner_module(call):
        return isinstance(call.func, ast.Attribute) and isinstance(call.func.value, ast.Name) \
            and call.func.value.id in PY_RUNNER_MODULES

    @staticmethod
    def word(node):
        if isinstance(node, ast.Constant) and isinstance(node.value, str):
            return Word(node.value, False, node.value)
        return Word(DYNAMIC, True)

    def text(self, node, depth):
        """A command string an expression makes (DYNAMIC where it is computed), or None."""
        if depth > 5:
            return None
        if isinstance(node, ast.Constant) and isinstance(node.value, str):
            return node.value
        if isinstance(node, ast.JoinedStr):
            return "".join(v.value if isinstance(v, ast.Constant) else DYNAMIC
                           for v in node.values)
        if isinstance(node, ast.Name) and node.id in self.assigned:
            return self.text(self.assigned[node.id], depth + 1)
        return None

    def names_asked(self, target, names, body):
        """for tool in ("a", "b"): ... shutil.which(tool), also in a comprehension"""
        if not (isinstance(target, ast.Name) and isinstance(names, (ast.Tuple, ast.List))):
            return
        asks = any(isinstance(n, ast.Call) and isinstance(n.func, ast.Attribute) and
                   n.func.attr == "which" and n.args and isinstance(n.args[0], ast.Name) and
                   n.args[0].id == target.id for b in body for n in ast.walk(b))
        if asks:
            for element in names.elts:
                if isinstance(element, ast.Constant) and isinstance(element.value, str):
                    self.calls.add(element.value, (self.path, element.lineno))


def returned_lists(trees):
    """Functions that return a list literal (a command prefix), by name."""
    found = {}
    for tree in trees:
        for node in ast.walk(tree):
            if isinstance(node, ast.FunctionDef):
                for inner in ast.walk(node):
                    if isinstance(inner, ast.Return) and isinstance(inner.value, ast.List):
                        found.setdefault(node.name, inner.value)
    return found


def command_parts(node):
    """The pieces an argument list is made of, in order: a + [b, *c] + list(d) -> a b c d."""
    if isinstance(node, (ast.List, ast.Tuple)):
        return [part for element in node.elts for part in command_parts(element)]
    if isinstance(node, ast.BinOp) and isinstance(node.op, ast.Add):
        return command_parts(node.left) + command_parts(node.right)
    if isinstance(node, ast.Starred):
        return command_parts(node.value)
    if isinstance(node, ast.Call) and isinstance(node.func, ast.Name) and \
            node.func.id in ("list", "tuple") and node.args:
        return command_parts(node.args[0])
    return [node]


def python_wrappers(trees):
    """Functions that run what they are given: {name: ("list", i) or ("varargs", i)}, i the
    position (after self) of the parameter that carries the command into a subprocess call."""
    functions = [n for tree in trees for n in ast.walk(tree) if isinstance(n, ast.FunctionDef)]
    found = {}
    while True:
        before = len(found)
        for function in functions:
            parameters = [a.arg for a in function.args.args if a.arg not in ("self", "cls")]
            vararg = function.args.vararg.arg if function.args.vararg else None
            for call in ast.walk(function):
                if not (isinstance(call, ast.Call) and call.args):
                    continue
                callee = called_name(call)
                if callee not in PY_RUNNERS and callee not in found:
                    continue
                # The parameter must reach the program's place: ["prog", *args] is no wrapper.
                for part in command_parts(call.args[0]):
                    if isinstance(part, ast.Constant):
                        break
                    if isinstance(part, ast.Name) and part.id == vararg:
                        found.setdefault(function.name, ("varargs", len(parameters)))
                        break
                    if isinstance(part, ast.Name) and part.id in parameters:
                        found.setdefault(function.name, ("list", parameters.index(part.id)))
                        break
        if len(found) == before:
            return found


# ---------------------------------------------------------------- C++

CPP_TOKEN = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'|//[^\n]*|/\*.*?\*/', re.S)
CPP_SHELL_CALLS = re.compile(r"\b(popen|system|LastLineOf)\s*\(")
CPP_ARGV_CALLS = re.compile(r"\b(RunCommand|ChildProcess|Child|posix_spawnp?|execv\w*|execl\w*|"
                            r"argv)\b")


def strip_cpp_comments(text):
    return CPP_TOKEN.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0))
                         if m.group(0).startswith("/") else m.group(0), text)


def cpp_list(text, i):
    """The top-level comma-separated parts from text[i] up to the bracket closing the one
    before text[i] (an argument or element list), skipping literals."""
    parts, depth, start = [], 0, i
    while i < len(text):
        m = CPP_TOKEN.match(text, i)
        if m:
            i = m.end()
            continue
        if text[i] in "([{":
            depth += 1
        elif text[i] in ")]}":
            if depth == 0:
                break
            depth -= 1
        elif text[i] == "," and depth == 0:
            parts.append(text[start:i])
            start = i + 1
        i += 1
    parts.append(text[start:i])
    return parts


def cpp_unescape(literal):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)),
                  literal[1:-1])


def cpp_expression_text(expression):
    """A string expression as shell text: literals as they are, anything computed as DYNAMIC."""
    out, i = [], 0
    for m in re.finditer(r'"(?:\\.|[^"\\])*"', expression):
        between = expression[i:m.start()].replace(".c_str()", "")
        if re.search(r"\w", between):
            out.append(DYNAMIC)
        out.append(cpp_unescape(m.group(0)))
        i = m.end()
    if re.search(r"\w", expression[i:].replace(".c_str()", "")):
        out.append(DYNAMIC)
    return "".join(out)


def scan_cpp(calls, path, text):
    text = strip_cpp_comments(text)

    def line_of(offset):
        return text.count("\n", 0, offset) + 1

    for m in CPP_SHELL_CALLS.finditer(text):
        argument = cpp_list(text, m.end())[0]
        if '"' in argument:
            calls.add("sh", (path, line_of(m.start())))  # the command string runs in /bin/sh
            scan_shell_text(calls, path, cpp_expression_text(argument), line_of(m.start()))
    for m in CPP_ARGV_CALLS.finditer(text):
        brace = re.compile(r"[^;{]*?\{\s*\"", re.S).match(text, m.end())
        if not brace:
            continue
        # An element is a literal word, or computed (DYNAMIC in its text) when it is not.
        elements = [cpp_expression_text(e) for e in cpp_list(text, brace.end() - 1)]
        words = [Word(e, DYNAMIC in e, e) for e in elements]
        scan_argv(calls, path, words, line_of(m.start()))
    for m in re.finditer(r'"(/[^"\s]+)"', text):
        if PROGRAM_PATH.match(m.group(1)):
            calls.add(program_name(m.group(1)), (path, line_of(m.start())))


# ---------------------------------------------------------------- CMake

CMAKE_ARGUMENT = re.compile(r'"(?:\\.|[^"\\])*"|\$<[^>]*>|[^\s()"]+')
CMAKE_KEYWORDS = re.compile(r"^[A-Z][A-Z_]+$")


def cmake_calls(text):
    """(command, [arguments], line) of every command call in a CMake file."""
    text = re.sub(r'("(?:\\.|[^"\\])*")|#[^\n]*', lambda m: m.group(1) or "", text)
    for m in re.finditer(r"\b([A-Za-z_]\w*)\s*\(", text):
        close = matching_close(text, m.end())
        arguments = [a.strip('"') for a in CMAKE_ARGUMENT.findall(text[m.end():close])]
        yield m.group(1).lower(), arguments, text.count("\n", 0, m.start()) + 1


def scan_cmake(calls, path, text, targets):
    for command, arguments, line in cmake_calls(text):
        if command == "find_program" and len(arguments) > 1:
            for name in arguments[1:]:
                if name == "NAMES":
                    continue
                if CMAKE_KEYWORDS.match(name):
                    break
                calls.add(name, (path, line))
        elif command == "find_package" and arguments:
            if arguments[0] == "Python3" and "Interpreter" in arguments:
                calls.add("python3", (path, line))
            elif arguments[0] == "PkgConfig":
                calls.add("pkg-config", (path, line))
        for at, argument in enumerate(arguments):
            if argument != "COMMAND":
                continue
            words = []
            for word in arguments[at + 1:]:
                if CMAKE_KEYWORDS.match(word):  # WORKING_DIRECTORY, VERBATIM, ...
                    break
                dynamic = "${" in word or "$<" in word
                words.append(Word(DYNAMIC if dynamic else word, dynamic, word))
            if words and words[0].text in targets:
                continue
            scan_argv(calls, path, words, line)


def cmake_targets(texts):
    targets = set()
    for text in texts:
        for command, arguments, _ in cmake_calls(text):
            if command in ("add_executable", "add_library", "add_custom_target") and arguments:
                targets.add(arguments[0])
    return targets


def scan_presets(calls, path, text):
    def line_of(value):
        return text.count("\n", 0, max(0, text.find(value))) + 1

    for preset in json.loads(text).get("configurePresets", []):
        if preset.get("generator") == "Ninja":
            calls.add("ninja", (path, line_of('"Ninja"')))
        for variable in ("CMAKE_C_COMPILER", "CMAKE_CXX_COMPILER"):
            compiler = preset.get("cacheVariables", {}).get(variable)
            if compiler:
                calls.add(compiler, (path, line_of('"' + compiler + '"')))


# ---------------------------------------------------------------- the repository


def repository_files():
    out = subprocess.run(["git", "ls-files", "-z"],
                         cwd=ROOT, check=True, capture_output=True).stdout.decode()
    return sorted(p for p in set(out.split("\0")) if p and not p.startswith(SKIPPED_FOLDERS)
                  and os.path.isfile(os.path.join(ROOT, p)))


def first_line(text):
    return text.split("\n", 1)[0] if text.startswith("#!") else ""


def scan_repository():
    calls = Calls()
    texts = {}
    for path in repository_files():
        try:
            with open(os.path.join(ROOT, path), encoding="utf-8") as f:
                texts[path] = f.read()
        except (UnicodeDecodeError, OSError):
            continue
    kinds = {}
    for path, text in texts.items():
        shebang = first_line(text)
        if path.endswith(".sh") or path == ".ci/run" or re.search(r"\b(ba)?sh\b", shebang):
            kinds[path] = "shell"
        elif path.endswith(".py") or "python" in shebang:
            kinds[path] = "python"
        elif path.endswith((".cpp", ".h")):
            kinds[path] = "cpp"
        elif os.path.basename(path) == "CMakeLists.txt" or path.endswith(".cmake"):
            kinds[path] = "cmake"
        elif path == "CMakePresets.json":
            kinds[path] = "presets"
        if shebang and path in kinds:
            words = shebang[2:].split()
            for word in words[:2] if words and words[0].endswith("/env") else words[:1]:
                name = program_name(word)
                if name:
                    calls.add(name, (path, 1))

    shell = {p: ShellScanner(calls, p) for p, k in kinds.items() if k == "shell"}
    for path, scanner in shell.items():
        scanner.scan(texts[path])
    by_name = {os.path.basename(p): s for p, s in shell.items()}
    for scanner in shell.values():
        sourced = set()
        for name in scanner.sourced:
            if name in by_name:
                sourced |= by_name[name].functions
        scanner.finish(sourced)

    trees = {}
    for path, kind in kinds.items():
        if kind == "python":
            try:
                trees[path] = ast.parse(texts[path], path)
            except SyntaxError as error:
                sys.exit(f"{path}: cannot parse: {error}")
    lists, wrappers = returned_lists(trees.values()), python_wrappers(trees.values())
    for path, tree in trees.items():
        PythonScanner(calls, path, lists, wrappers).scan(tree)

    cmake = {p: texts[p] for p, k in kinds.items() if k == "cmake"}
    targets = cmake_targets(cmake.values())
    for path, text in cmake.items():
        scan_cmake(calls, path, text, targets)
    for path, kind in kinds.items():
        if kind == "cpp":
            scan_cpp(calls, path, texts[path])
        elif kind == "presets":
            scan_presets(calls, path, texts[path])
    return calls.found


def read_list(path):
    """{command: (package, via or None, line)} from scripts/commands.txt."""
    listed, problems = {}, []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            via = None
            if len(fields) == 4 and fields[2] == "via":
                via = fields[3]
            elif len(fields) != 2:
                problems.append(f"{LIST}:{number}: want `command package [via command]`")
                continue
            if fields[0] in listed:
                problems.append(f"{LIST}:{number}: {fields[0]} is listed twice")
            listed[fields[0]] = (fields[1], via, number)
    return listed, problems


def check():
    listed, problems = read_list(os.path.join(ROOT, LIST))
    found = scan_repository()
    if "--list" in sys.argv:
        for name in sorted(found):
            print(f"{name:34} {found[name][0][0]}:{found[name][0][1]}")
    for name in sorted(found):
        if name not in listed:
            where = ", ".join(f"{p}:{n}" for p, n in found[name][:3])
            more = f" and {len(found[name]) - 3} more" if len(found[name]) > 3 else ""
            problems.append(f"{name} is called ({where}{more}) but {LIST} does not list it: "
                            f"add it with the Debian package that provides it")
    for name, (package, via, number) in sorted(listed.items()):
        if via is None and name not in found:
            problems.append(f"{LIST}:{number}: nothing calls {name}; remove it, or say which "
                            f"listed command needs it (`{name} {package} via COMMAND`)")
        elif via is not None and via not in listed:
            problems.append(f"{LIST}:{number}: {name} is needed via {via}, which is not listed")
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print(f"check-commands: the {len(found)} commands called here are all in {LIST}, "
          f"with {len(listed) - len(found)} they need")
    return 0


# ---------------------------------------------------------------- self-test

SELF_TEST = [
    ("shell", 'x=$(curl -s "http://a/$(basename "$f")") && echo "$x" | wc -l',
     {"curl", "basename", "wc"}),
    ("shell", 'cat >f <<EOF\nnot-a-command here\nEOF\ncase $s in *"$m"*) foo ;; a|b) bar ;; esac',
     {"cat", "foo", "bar"}),
    ("shell", "f() {\n  g --x\n}\nfor t in a b; do command -v cvlc >/dev/null; f; done",
     {"g", "cvlc"}),
    ("shell", 'exec setpriv --reuid=nobody --clear-groups "$@"; "${sudo[@]}" apt-get update\n'
              'p=(\n  curl xauth\n  "$(id -u)"\n)',
     {"setpriv", "apt-get", "id"}),
    ("shell", "timeout 5 parec -r x & nice -n 10 flock /l bash -c 'xauth list' 2>/dev/null",
     {"timeout", "parec", "nice", "flock", "bash", "xauth"}),
    ("shell", "trap 'rm -f x' EXIT; X=1 env -i A=b /usr/bin/python3 -c 'import os'; [[ -x y ]]",
     {"rm", "env", "python3"}),
    ("python", 'import shutil, subprocess\nfor tool in ("Xvfb", "xdotool"):\n'
               '    if not shutil.which(tool): pass\n'
               'def as_user(u):\n    return ["setpriv", f"--reuid={u}"]\n'
               'subprocess.run(as_user(1) + ["python3", "-c", "x"])\n'
               'cmd = ["xwininfo", "-root"]\nsubprocess.Popen(cmd)\n'
               'subprocess.run(f"pactl list | grep {x}", shell=True)',
     {"Xvfb", "xdotool", "setpriv", "python3", "xwininfo", "sh", "pactl", "grep"}),
    ("python", 'import shutil, subprocess\nclass D:\n    def run(self, *command):\n'
               '        return subprocess.run(self.user + list(command))\n'
               '    def shot(self):\n        self.run("grim", "-t", "ppm")\n'
               '        self.desktop.call("Quit")\n        self.ctl("status")\n'
               '    def ctl(self, *args):\n        subprocess.run(["playerctl", *args])\n'
               'missing = [t for t in ("sway", "swaybg") if not shutil.which(t)]',
     {"grim", "playerctl", "sway", "swaybg"}),
    ("cpp", 'LastLineOf("bash " SCRIPT " start " + dir_ + " 2>&1");  // curl\n'
            'RunCommand({"timeout", seconds, "parec", "--x=" + s});\n'
            'Child packager({"ffmpeg", "-i", dir + "/x"});\nstd::vector<std::string> argv{'
            '"python3", script};\nstd::system(("rm -rf " + d).c_str());',
     {"sh", "bash", "timeout", "parec", "ffmpeg", "python3", "rm"}),
    ("cmake", 'find_program(XVFB_RUN xvfb-run)\nadd_executable(tool a.cpp)\n'
              'add_test(NAME t COMMAND bash ${X}/y.sh WORKING_DIRECTORY z)\n'
              'add_test(NAME u COMMAND tool -x)  # COMMAND not-this\n'
              'find_package(Python3 REQUIRED COMPONENTS Interpreter)',
     {"xvfb-run", "bash", "python3"}),
]


def self_test():
    failures = 0
    for kind, source, expected in SELF_TEST:
        calls = Calls()
        if kind == "shell":
            scan_shell_text(calls, "t", source)
        elif kind == "python":
            tree = ast.parse(source)
            PythonScanner(calls, "t", returned_lists([tree]), python_wrappers([tree])).scan(tree)
        elif kind == "cpp":
            scan_cpp(calls, "t", source)
        else:
            scan_cmake(calls, "t", source, cmake_targets([source]))
        if set(calls.found) != expected:
            failures += 1
            print(f"FAIL {kind}: {source!r}\n  found    {sorted(calls.found)}\n"
                  f"  expected {sorted(expected)}", file=sys.stderr)
    print(f"check-commands self-test: {len(SELF_TEST) - failures} of {len(SELF_TEST)} passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(self_test() if "--self-test" in sys.argv else check())
