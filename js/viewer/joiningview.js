// The viewer of exported joining pages: the 3D model of an assembly
// (AssemblyView), the walk through its joining steps with sub-joinings that
// can be entered and left (JoiningView), and the menu dialog (Dialog).
// Plain browser script on three.js and its add-ons, which the page loads
// first; the page's data files provide the maps and the joining.
(function (global) {
    "use strict";

    var THREE = global.THREE;

    function byId(id) {
        return global.document.getElementById(id);
    }

    // --- AssemblyView ------------------------------------------------------

    function AssemblyView(container, assemblyMap, brepMap) {
        this.container = container;
        this.assemblies = {};
        this.meshes = {};
        this.scene = new THREE.Scene();
        this.scene.background = new THREE.Color(0xf4f4f4);
        this.model = new THREE.Group();
        this.scene.add(this.model);
        this.scene.add(new THREE.AmbientLight(0xffffff, 0.45));
        this.light = new THREE.DirectionalLight(0xffffff, 0.7);
        this.scene.add(this.light);
        this.camera = new THREE.PerspectiveCamera(40, 1, 0.1, 1e7);
        this.renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
        this.renderer.setPixelRatio(global.devicePixelRatio || 1);
        container.appendChild(this.renderer.domElement);
        // The camera looks at `center` from `distance` along `offset`, `up`
        // kept upright on the screen; `zoom` scales the fitted distance.
        this.offset = new THREE.Vector3(0, 0, 1)
            .applyAxisAngle(new THREE.Vector3(1, 0, 0), -0.6)
            .applyAxisAngle(new THREE.Vector3(0, 0, 1), 0.5);
        this.up = new THREE.Vector3(0, 0, 1);
        this.zoom = 1;

        var geometries = {};
        var loader = new THREE.LegacyJSONLoader();
        brepMap.forEach(function (entry) {
            var parsed = loader.parse(JSON.parse(entry.brepJson), "");
            geometries[entry.id] = new THREE.BufferGeometry().fromGeometry(parsed.geometry);
        });
        var self = this;
        assemblyMap.forEach(function (entry) {
            self.assemblies[entry.id] = entry.assembly;
            var geometry = entry.assembly.brepId === undefined ? undefined : geometries[entry.assembly.brepId];
            if (geometry === undefined) {
                return;
            }
            var material = new THREE.MeshPhongMaterial({ color: 0x9aa7b4, side: THREE.DoubleSide });
            var mesh = new THREE.Mesh(geometry, material);
            mesh.matrixAutoUpdate = false;
            mesh.matrix.fromArray(entry.assembly.wcsTransformation);
            mesh.visible = false;
            self.model.add(mesh);
            self.meshes[entry.id] = mesh;
        });
        this.listenToPointer();
        this.resize();
        global.addEventListener("resize", function () { self.resize(); });
    }

    AssemblyView.prototype.resize = function () {
        var width = this.container.clientWidth || global.innerWidth;
        var height = this.container.clientHeight || global.innerHeight;
        this.renderer.setSize(width, height);
        this.camera.aspect = width / height;
        this.camera.updateProjectionMatrix();
    };

    // The ids of an assembly and everything below it.
    AssemblyView.prototype.subtree = function (id, out) {
        out.push(id);
        var assembly = this.assemblies[id];
        var self = this;
        if (assembly !== undefined) {
            assembly.subAssemblyIds.forEach(function (sub) { self.subtree(sub, out); });
        }
        return out;
    };

    // Shows the assemblies named, the highlighted ones in the accent colour;
    // with adjustView the view is fitted to them, from the step's camera
    // orientation when it has one.
    AssemblyView.prototype.show = function (ids, highlightedIds, adjustView, orientation) {
        var visible = {};
        var highlighted = {};
        var self = this;
        ids.forEach(function (id) { self.subtree(id, []).forEach(function (s) { visible[s] = true; }); });
        highlightedIds.forEach(function (id) { self.subtree(id, []).forEach(function (s) { highlighted[s] = true; }); });
        Object.keys(this.meshes).forEach(function (id) {
            var mesh = self.meshes[id];
            mesh.visible = visible[id] === true;
            mesh.material.color.setHex(highlighted[id] === true ? 0xe07b22 : 0x9aa7b4);
        });
        if (adjustView !== false) {
            this.fit(orientation);
        }
    };

    function vector(value) {
        var entries = value !== undefined && value !== null ? value.entries : undefined;
        if (!Array.isArray(entries) || entries.length !== 3 || !entries.every(isFinite)) {
            return undefined;
        }
        return new THREE.Vector3(entries[0], entries[1], entries[2]);
    }

    // A camera orientation of a step as centre, offset towards the eye and up;
    // undefined when it cannot give a view.
    function cameraView(orientation) {
        if (orientation === undefined || orientation === null) {
            return undefined;
        }
        var center = vector(orientation.center);
        var direction = vector(orientation.direction);
        var up = vector(orientation.up);
        if (center === undefined || direction === undefined || up === undefined || direction.lengthSq() === 0) {
            return undefined;
        }
        var offset = direction.clone().normalize().negate();
        // Up as seen on the screen: its part across the viewing direction.
        var screenUp = up.clone().sub(offset.clone().multiplyScalar(up.dot(offset)));
        if (screenUp.lengthSq() < 1e-12) {
            return undefined;
        }
        return { center: center, offset: offset, up: screenUp.normalize() };
    }

    AssemblyView.prototype.fit = function (orientation) {
        var box = new THREE.Box3();
        this.model.updateMatrixWorld(true);
        var self = this;
        Object.keys(this.meshes).forEach(function (id) {
            var mesh = self.meshes[id];
            if (mesh.visible) {
                mesh.geometry.computeBoundingBox();
                box.union(mesh.geometry.boundingBox.clone().applyMatrix4(mesh.matrixWorld));
            }
        });
        if (box.isEmpty()) {
            return;
        }
        this.center = box.getCenter(new THREE.Vector3());
        this.radius = Math.max(box.getSize(new THREE.Vector3()).length() / 2, 1e-3);
        var view = cameraView(orientation);
        if (view !== undefined) {
            // The whole model stays in sight around the chosen centre.
            this.radius += view.center.distanceTo(this.center);
            this.center = view.center;
            this.offset = view.offset;
            this.up = view.up;
        }
        this.zoom = 1;
        this.place();
    };

    AssemblyView.prototype.distance = function () {
        return this.radius / Math.sin(THREE.Math.degToRad(this.camera.fov / 2)) * 1.1 * this.zoom;
    };

    AssemblyView.prototype.place = function () {
        if (this.center === undefined) {
            return;
        }
        var distance = this.distance();
        this.camera.up.copy(this.up);
        this.camera.position.copy(this.center).addScaledVector(this.offset, distance);
        this.camera.near = distance / 100;
        this.camera.far = distance * 100 + this.radius * 10;
        this.camera.updateProjectionMatrix();
        this.camera.lookAt(this.center);
        this.light.position.copy(this.camera.position);
    };

    // Turns the view around the centre: sideways about the screen's up,
    // and up and down about its right.
    AssemblyView.prototype.rotate = function (dx, dy) {
        var right = new THREE.Vector3().crossVectors(this.up, this.offset).normalize();
        var turn = new THREE.Quaternion().setFromAxisAngle(this.up, -dx * 0.01)
            .multiply(new THREE.Quaternion().setFromAxisAngle(right, -dy * 0.01));
        this.offset.applyQuaternion(turn).normalize();
        this.up.applyQuaternion(turn).normalize();
        this.place();
    };

    // Moves the centre with the pointer, so the model follows it on screen.
    AssemblyView.prototype.pan = function (dx, dy) {
        if (this.center === undefined) {
            return;
        }
        var height = this.renderer.domElement.clientHeight || global.innerHeight || 1;
        var perPixel = 2 * this.distance() * Math.tan(THREE.Math.degToRad(this.camera.fov / 2)) / height;
        var right = new THREE.Vector3().crossVectors(this.up, this.offset).normalize();
        this.center.addScaledVector(right, -dx * perPixel).addScaledVector(this.up, dy * perPixel);
        this.place();
    };

    // A factor below 1 comes closer.
    AssemblyView.prototype.zoomBy = function (factor) {
        if (!(factor > 0) || !isFinite(factor)) {
            return;
        }
        this.zoom = Math.max(0.02, Math.min(50, this.zoom * factor));
        this.place();
    };

    // Mouse: the left button turns the view, the right one moves it, the
    // wheel zooms. Touch: one finger turns, two move, pinching zooms.
    AssemblyView.prototype.listenToPointer = function () {
        var self = this;
        var element = this.renderer.domElement;
        var pointers = {};
        var mode;
        var last;
        function points() {
            return Object.keys(pointers).map(function (id) { return pointers[id]; });
        }
        function gesture() {
            var p = points();
            if (p.length < 2) {
                return undefined;
            }
            return {
                x: (p[0].x + p[1].x) / 2,
                y: (p[0].y + p[1].y) / 2,
                spread: Math.max(Math.hypot(p[0].x - p[1].x, p[0].y - p[1].y), 1),
            };
        }
        function start() {
            var p = points();
            if (p.length === 1) {
                last = { x: p[0].x, y: p[0].y };
                mode = p[0].button === 2 ? "pan" : "rotate";
            } else if (p.length === 2) {
                last = gesture();
                mode = "pinch";
            } else {
                mode = undefined;
            }
        }
        element.addEventListener("contextmenu", function (event) { event.preventDefault(); });
        element.addEventListener("pointerdown", function (event) {
            pointers[event.pointerId] = { x: event.clientX, y: event.clientY, button: event.button };
            if (element.setPointerCapture !== undefined) {
                try { element.setPointerCapture(event.pointerId); } catch (e) { /* synthetic pointer */ }
            }
            start();
            event.preventDefault();
        });
        var end = function (event) {
            if (pointers[event.pointerId] !== undefined) {
                delete pointers[event.pointerId];
                start();
            }
        };
        global.addEventListener("pointerup", end);
        global.addEventListener("pointercancel", end);
        element.addEventListener("pointermove", function (event) {
            var pointer = pointers[event.pointerId];
            if (pointer === undefined || mode === undefined) {
                return;
            }
            pointer.x = event.clientX;
            pointer.y = event.clientY;
            if (mode === "pinch") {
                var now = gesture();
                self.pan(now.x - last.x, now.y - last.y);
                self.zoomBy(last.spread / now.spread);
                last = now;
                return;
            }
            var dx = pointer.x - last.x;
            var dy = pointer.y - last.y;
            last = { x: pointer.x, y: pointer.y };
            if (mode === "pan") {
                self.pan(dx, dy);
            } else {
                self.rotate(dx, dy);
            }
        });
        element.addEventListener("wheel", function (event) {
            event.preventDefault();
            var delta = event.deltaMode === 1 ? event.deltaY * 16 : event.deltaMode === 2 ? event.deltaY * 400 : event.deltaY;
            self.zoomBy(Math.pow(1.0015, delta));
        }, { passive: false });
    };

    AssemblyView.prototype.animate = function () {
        this.renderer.render(this.scene, this.camera);
    };

    // --- JoiningView -------------------------------------------------------

    function translationMap(translations) {
        var map = {};
        translations.forEach(function (entry) { map[entry.key] = entry.translation; });
        return map;
    }

    // The path into the joining: one level per entered sub-joining, each with
    // its joining and the step shown.
    function JoiningView(assemblyView, joining, translations) {
        this.assemblyView = assemblyView;
        this.texts = translationMap(translations);
        this.levels = [{ joining: joining, step: 0 }];
        this.autoAdjustView = true;
        var self = this;
        var buttons = {
            prevStepButton: function () { self.previousStep(); },
            nextStepButton: function () { self.nextStep(); },
            enterSubJoiningButton: function () { self.enterSubJoining(); },
            leaveSubJoiningButton: function () { self.leaveSubJoining(); },
            toggleStepListButton: function () { self.toggleStepList(); },
        };
        Object.keys(buttons).forEach(function (id) {
            var button = byId(id);
            if (button !== null) {
                button.addEventListener("click", buttons[id]);
            }
        });
        // Each row of the menu's navigation help does what it names.
        var helpActions = {
            prevStep: function () { self.previousStep(); },
            nextStep: function () { self.nextStep(); },
            jumpToStart: function () { self.jumpToStart(); },
            jumpToEnd: function () { self.jumpToEnd(); },
            enterSubJoining: function () { self.enterSubJoining(); },
            leaveSubJoining: function () { self.leaveSubJoining(); },
            toggleStepList: function () { self.toggleStepList(); },
        };
        Object.keys(helpActions).forEach(function (name) {
            var text = byId(name + "HelpText");
            var row = text === null ? null : text.closest("tr");
            if (row !== null) {
                row.className = "helpAction";
                row.addEventListener("click", helpActions[name]);
            }
        });
        this.stepList = global.document.createElement("ol");
        this.stepList.id = "joiningStepList";
        this.stepList.style.display = "none";
        var container = byId("maindiv") || global.document.body;
        container.appendChild(this.stepList);
        this.fillHelp();
        this.update();
    }

    JoiningView.prototype.level = function () {
        return this.levels[this.levels.length - 1];
    };

    JoiningView.prototype.steps = function () {
        return this.level().joining.joiningSteps;
    };

    // The first entry of the shown step that has a sub-joining.
    JoiningView.prototype.subJoiningEntry = function () {
        var step = this.steps()[this.level().step];
        if (step === undefined) {
            return undefined;
        }
        return step.entries.filter(function (entry) { return entry.subJoining !== undefined; })[0];
    };

    JoiningView.prototype.previousStep = function () {
        if (this.level().step > 0) {
            this.level().step -= 1;
            this.update();
        }
    };

    JoiningView.prototype.nextStep = function () {
        if (this.level().step + 1 < this.steps().length) {
            this.level().step += 1;
            this.update();
        }
    };

    JoiningView.prototype.jumpToStart = function () {
        this.level().step = 0;
        this.update();
    };

    JoiningView.prototype.jumpToEnd = function () {
        this.level().step = Math.max(0, this.steps().length - 1);
        this.update();
    };

    JoiningView.prototype.enterSubJoining = function () {
        var entry = this.subJoiningEntry();
        if (entry !== undefined) {
            this.levels.push({ joining: entry.subJoining, step: 0 });
            this.update();
        }
    };

    JoiningView.prototype.leaveSubJoining = function () {
        if (this.levels.length > 1) {
            this.levels.pop();
            this.update();
        }
    };

    JoiningView.prototype.toggleStepList = function () {
        this.stepList.style.display = this.stepList.style.display === "none" ? "block" : "none";
    };

    // Steps up to the shown one are drawn; the shown step's parts stand out.
    JoiningView.prototype.update = function () {
        var steps = this.steps();
        var index = this.level().step;
        var shown = [];
        var current = [];
        steps.forEach(function (step, i) {
            if (i <= index) {
                step.entries.forEach(function (entry) {
                    shown.push(entry.assembly);
                    if (i === index) {
                        current.push(entry.assembly);
                    }
                });
            }
        });
        var shownStep = steps[index];
        this.assemblyView.show(shown, current, this.autoAdjustView,
            shownStep === undefined ? undefined : shownStep.cameraOrientation);
        this.updateUiElements();
    };

    JoiningView.prototype.updateUiElements = function () {
        var steps = this.steps();
        var index = this.level().step;
        var state = {
            prevStepButton: index > 0,
            nextStepButton: index + 1 < steps.length,
            enterSubJoiningButton: this.subJoiningEntry() !== undefined,
            leaveSubJoiningButton: this.levels.length > 1,
            toggleStepListButton: true,
        };
        var titles = {
            prevStepButton: "previousStep",
            nextStepButton: "nextStep",
            enterSubJoiningButton: "enterSubJoining",
            leaveSubJoiningButton: "leaveSubJoining",
            toggleStepListButton: "toggleStepList",
        };
        var self = this;
        Object.keys(state).forEach(function (id) {
            var button = byId(id);
            if (button !== null) {
                button.disabled = !state[id];
                button.title = self.texts[titles[id]] || "";
            }
        });
        this.stepList.innerHTML = "";
        steps.forEach(function (step, i) {
            var item = global.document.createElement("li");
            item.textContent = step.entries.map(function (entry) { return entry.identifier; }).join(", ")
                + (step.comment === "" ? "" : " – " + step.comment);
            item.className = i === index ? "currentStep" : "";
            item.addEventListener("click", function () { self.level().step = i; self.update(); });
            self.stepList.appendChild(item);
        });
        var body = global.document.body;
        body.setAttribute("data-joining-depth", String(this.levels.length - 1));
        body.setAttribute("data-joining-step", String(index));
    };

    JoiningView.prototype.fillHelp = function () {
        var texts = this.texts;
        var help = {
            prevStepHelpText: "previousStep",
            nextStepHelpText: "nextStep",
            jumpToStartHelpText: "jumpToStart",
            jumpToEndHelpText: "jumpToEnd",
            enterSubJoiningHelpText: "enterSubJoining",
            leaveSubJoiningHelpText: "leaveSubJoining",
            toggleStepListHelpText: "toggleStepList",
            joiningNavigationHeader: "joiningNaviHeader",
            modelMovementHeader: "modelMovementHeader",
            settingsHeader: "settingsHeader",
            aboutHeader: "aboutHeader",
            joiningSource: "createdWithKelo",
        };
        Object.keys(help).forEach(function (id) {
            var element = byId(id);
            if (element !== null && texts[help[id]] !== undefined) {
                element.textContent = texts[help[id]];
            }
        });
        var settings = byId("settingsContent");
        if (settings !== null) {
            var self = this;
            var label = global.document.createElement("label");
            var box = global.document.createElement("input");
            box.type = "checkbox";
            box.checked = true;
            box.addEventListener("change", function () { self.autoAdjustView = box.checked; });
            label.appendChild(box);
            label.appendChild(global.document.createTextNode(" " + (texts.autoAdjustView || "")));
            settings.appendChild(label);
        }
    };

    // --- Dialog ------------------------------------------------------------

    function Dialog(dialogElement, overlayElement) {
        this.dialog = dialogElement;
        this.overlay = overlayElement;
        this.close();
    }

    Dialog.prototype.open = function () {
        this.dialog.style.display = "block";
        this.overlay.style.display = "block";
        this.dialog.focus();
    };

    Dialog.prototype.close = function () {
        this.dialog.style.display = "none";
        this.overlay.style.display = "none";
    };

    // The named button opens the dialog; the overlay and Escape close it.
    Dialog.prototype.setupEventListeners = function (buttonId) {
        var self = this;
        var button = byId(buttonId);
        if (button !== null) {
            button.addEventListener("click", function () { self.open(); });
        }
        this.overlay.addEventListener("click", function () { self.close(); });
        global.document.addEventListener("keydown", function (event) {
            if (event.key === "Escape") {
                self.close();
            }
        });
    };

    global.AssemblyView = AssemblyView;
    global.JoiningView = JoiningView;
    global.Dialog = Dialog;
})(window);
