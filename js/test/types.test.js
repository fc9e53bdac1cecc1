// The package's .js held to its .d.ts by the TypeScript of package-lock.json: tsc
// --checkJs finds no type error in them (test/jsconfig.json) nor in the page's worker
// (web/jsconfig.json), and each entry exports the values that its .d.ts declares, each
// of a type that the declaration accepts, and no other.
// SPDX-License-Identifier: MIT
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const packageFolder = fileURLToPath(new URL('..', import.meta.url));
const typescript = join(packageFolder, 'node_modules', 'typescript');
const config = join(packageFolder, 'test', 'jsconfig.json');
const missing = 'TypeScript is not installed: npm ci in js/ installs it';

// Each entry of package.json's exports and the declarations that its "types" names.
const entries = [
  ['index.js', 'index.d.ts'],
  ['browser.js', 'index.d.ts'],
  ['host.js', 'host.d.ts'],
  ['descriptors.js', 'descriptors.d.ts'],
];
// What an entry exports for the package's own tests and declares to nobody else.
const undeclared = { 'descriptors.js': ['writeAll'] };

// The configurations that tsc checks, each with what it covers: the package's .js with
// the package's types, and the page's worker (a classic script, web/ of the source)
// with the host that makeScripts.js puts in front of it.
const source = process.env.XYZ2GEO_SOURCE ?? join(packageFolder, '..');
const configs = [
  ['the package', config],
  ['the page\'s worker', join(source, 'web', 'jsconfig.json')],
];

test('tsc --noEmit --checkJs finds no type error in the package\'s .js and the page\'s worker', (t) => {
  if (!existsSync(typescript)) {
    t.skip(missing);
    return;
  }
  for (const [name, project] of configs) {
    const result = spawnSync(process.execPath, [join(typescript, 'bin', 'tsc'), '--project', project],
                             { encoding: 'utf8' });
    assert.equal(result.stdout + result.stderr, '', name);
    assert.equal(result.status, 0, name);
  }
});

test('each entry exports what its .d.ts declares, of the declared types', (t) => {
  if (!existsSync(typescript)) {
    t.skip(missing);
    return;
  }
  const ts = createRequire(import.meta.url)(typescript);
  const { config: options } = ts.readConfigFile(config, ts.sys.readFile);
  const parsed = ts.parseJsonConfigFileContent(options, ts.sys, dirname(config));
  const program = ts.createProgram(parsed.fileNames, parsed.options);
  const checker = program.getTypeChecker();
  // The values that a module exports (no interfaces or type aliases), by name; a class
  // as its instances ("new C") and its static members ("C.name"), since the constructors
  // differ on purpose (a declared one takes no arguments, or is private).
  const valuesOf = (file) => {
    const source = program.getSourceFile(join(packageFolder, file));
    assert.ok(source, `${file} is not in the program of test/jsconfig.json`);
    const values = new Map();
    for (const symbol of checker.getExportsOfModule(checker.getSymbolAtLocation(source))) {
      const target = symbol.flags & ts.SymbolFlags.Alias ? checker.getAliasedSymbol(symbol) : symbol;
      if (!(target.flags & ts.SymbolFlags.Value)) continue;
      const type = checker.getTypeOfSymbol(target);
      if (!(target.flags & ts.SymbolFlags.Class)) {
        values.set(symbol.name, type);
        continue;
      }
      values.set(`new ${symbol.name}`, checker.getDeclaredTypeOfSymbol(target));
      for (const member of checker.getPropertiesOfType(type))
        if (member.name !== 'prototype')
          values.set(`${symbol.name}.${member.name}`, checker.getTypeOfSymbol(member));
    }
    return values;
  };
  for (const [file, declarations] of entries) {
    const implemented = valuesOf(file);
    const declared = valuesOf(declarations);
    const faults = [];
    for (const [name, type] of declared) {
      const given = implemented.get(name);
      if (given === undefined) faults.push(`${name}: declared, not exported`);
      else if (!checker.isTypeAssignableTo(given, type))
        faults.push(`${name}: ${checker.typeToString(given)} is not ${checker.typeToString(type)}`);
    }
    for (const name of implemented.keys())
      if (!declared.has(name) && !(undeclared[file] ?? []).includes(name))
        faults.push(`${name}: exported, not declared`);
    assert.deepEqual(faults, [], `${file} against ${declarations}`);
  }
});
